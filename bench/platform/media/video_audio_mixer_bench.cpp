// Merging generated audio into a video with the mixer: decoding and
// resampling the sound files, AAC encoding and the picture's stream copy.
// Goal: a video ten times longer at most 12x the time of the short one.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

#include "platform/media/mp4_writer.h"
#include "platform/media/video_audio_mixer.h"

namespace zorb::media {
namespace {

namespace fs = std::filesystem;

fs::path folder() {
  static const fs::path path = [] {
    fs::path p = fs::temp_directory_path() / ("mixer-bench-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return path;
}

// A 320×240 video at 30 frames a second and two sound files (music and
// speech, the music longer than the video), made once per length.
struct Fixture {
  fs::path video;
  std::vector<fs::path> audios;
};

const Fixture& fixture(int seconds) {
  static std::map<int, Fixture> made;
  if (auto found = made.find(seconds); found != made.end()) return found->second;
  Fixture f;
  f.video = folder() / ("video-" + std::to_string(seconds) + ".mp4");
  auto writer = Mp4Writer::create({.path = f.video, .width = 320, .height = 240, .frameRate = 30});
  std::vector<std::uint8_t> frame(320 * 240 * 4);
  for (int i = 0; i < seconds * 30; ++i) {
    for (std::size_t p = 0; p < frame.size(); ++p) frame[p] = static_cast<std::uint8_t>(p / 4 + i * 3);
    (void)(*writer)->writeFrame(frame.data(), 320 * 4, i);
  }
  (void)(*writer)->finish();
  const struct {
    const char* name;
    int rate;
    double hertz;
    double length;
  } sounds[] = {{"music", 44100, 220, 1.5}, {"speech", 24000, 500, 0.8}};
  for (const auto& s : sounds) {
    const fs::path path = folder() / (std::string(s.name) + "-" + std::to_string(seconds) + ".m4a");
    auto audio = Mp4Writer::create({.path = path, .width = 16, .height = 16, .frameRate = 1, .audioSampleRate = s.rate});
    std::vector<float> samples(static_cast<std::size_t>(s.rate * seconds * s.length));
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * s.hertz * double(i) / s.rate));
    }
    (void)(*audio)->writeAudio(samples);
    std::vector<std::uint8_t> tiny(16 * 16 * 4, 0);
    (void)(*audio)->writeFrame(tiny.data(), 16 * 4, 0);
    (void)(*audio)->finish();
    f.audios.push_back(path);
  }
  return made.emplace(seconds, std::move(f)).first->second;
}

void BM_Mix(benchmark::State& state) {
  const Fixture& f = fixture(static_cast<int>(state.range(0)));
  const fs::path out = folder() / "mixed.mov";
  for (auto _ : state) {
    auto outcome = VideoAudioMixer::run(f.video, f.audios, out);
    if (!outcome.ok()) state.SkipWithError(outcome.message.c_str());
  }
}
BENCHMARK(BM_Mix)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::media

BENCHMARK_MAIN();
