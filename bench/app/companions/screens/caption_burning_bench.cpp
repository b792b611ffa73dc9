// Burning captions into a 60-second companion clip against the same
// re-encode without captions, in one run on the same clip.
//
// Goal: "captions_over_plain" at most 1.25: drawing the captions (each one
// laid out and its shadows blurred once) adds at most a quarter to the
// re-encode.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/companions/screens/caption_renderer.h"
#include "platform/media/mp4_writer.h"
#include "platform/media/video_transcoder.h"

namespace {

using namespace zorb;
using namespace zorb::companions;
namespace fs = std::filesystem;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kSeconds = 60;
constexpr int kFps = 30;

// A clip with some motion, so the encoder has real work.
bool writeClip(const fs::path& path) {
  auto writer = media::Mp4Writer::create(
      {.path = path, .width = kWidth, .height = kHeight, .frameRate = kFps, .audioSampleRate = 24000});
  if (!writer) return false;
  std::vector<float> audio(static_cast<std::size_t>(24000) * kSeconds);
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.1f * static_cast<float>(std::sin(i * 0.05));
  if (!(*writer)->writeAudio(audio)) return false;
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (int f = 0; f < kSeconds * kFps; ++f) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * kWidth + x) * 4];
        p[0] = static_cast<std::uint8_t>((x + f * 3) & 0xff);
        p[1] = static_cast<std::uint8_t>((y + f) & 0xff);
        p[2] = static_cast<std::uint8_t>(((x ^ y) + f) & 0xff);
        p[3] = 255;
      }
    }
    if (!(*writer)->writeFrame(frame.data(), kWidth * 4, f)) return false;
  }
  return static_cast<bool>((*writer)->finish());
}

// Captions as speech gives them: a new one every 2.5 seconds, shown for 2.
std::vector<Caption> speechCaptions() {
  std::vector<Caption> list;
  for (int i = 0; i * 2.5 < kSeconds; ++i) {
    list.push_back({"caption number " + std::to_string(i) + " of this\u00A0clip", {i * 2.5, i * 2.5 + 2.0}});
  }
  return list;
}

double cpuSeconds(const std::function<void()>& work) {
  const std::clock_t start = std::clock();
  work();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

void BM_CaptionBurning(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("caption-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path clip = folder / "clip.mp4";
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts || !writeClip(clip)) {
    state.SkipWithError("cannot write the clip or load the fonts");
    return;
  }
  std::shared_ptr<const ui::FreeTypeTextMeasurer> shared(std::move(*fonts));
  double plain = 0;
  double captioned = 0;
  for (auto _ : state) {
    plain = cpuSeconds([&] { (void)media::transcodeVideo({.input = clip, .output = folder / "plain.mp4"}, {}); });
    CaptionRenderer renderer(CaptionMap(speechCaptions(), 30, kSeconds), shared);
    captioned = cpuSeconds([&] {
      (void)media::transcodeVideo({.input = clip, .output = folder / "captioned.mp4"},
                                  [&](std::uint8_t* bgra, int w, int h, int stride, double t) {
                                    renderer.render(bgra, w, h, stride, t);
                                  });
    });
  }
  state.counters["plain_cpu_s"] = plain;
  state.counters["captioned_cpu_s"] = captioned;
  state.counters["captions_over_plain"] = plain > 0 ? captioned / plain : 0;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
BENCHMARK(BM_CaptionBurning)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
BENCHMARK_MAIN();
