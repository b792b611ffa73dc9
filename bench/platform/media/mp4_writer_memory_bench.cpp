// The memory an H.264 writer takes when it opens, for the app's two kinds
// of video: a 128-pixel square (a generated clip) and a 1080×1920 clip (a
// companion's recording); the most a whole generated clip (two seconds of
// the square with a sound track) takes while it is written; and what a
// stream reading that clip's pictures holds once open. Each case measures
// the heap's bytes in use before and after (after each frame for the
// clip). Counters: "open_mb" for each size, "peak_mb" for the clip,
// "held_mb" for the reading stream.
// Goals: under 150 MB for 1080×1920 and under 5 MB for the square, whatever
// the machine's number of cores (the encoder's own thread count grows with
// them, each thread with frames of its own: 550 MB on 15 cores); under
// 5.5 MB for the whole clip (8.1 MB with x264's lookahead and B-frames and
// the audio encoder kept to the end); under 2 MB for the reading stream
// (1.8 MB with the sound track probed).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/media/mp4_writer.h"
#include "platform/media/video_frame_stream.h"

namespace zorb::media {
namespace {

double heapInUse() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd);
}

void BM_Mp4WriterOpen(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("mp4-writer-bench-" + std::to_string(::getpid()) + ".mp4");
  double opened = 0;
  for (auto _ : state) {
    const double before = heapInUse();
    auto writer = Mp4Writer::create({.path = path, .width = width, .height = height, .frameRate = 30});
    if (!writer) {
      state.SkipWithError(writer.error().describe().c_str());
      return;
    }
    opened = heapInUse() - before;
    (*writer)->cancel();
  }
  std::filesystem::remove(path);
  state.counters["open_mb"] = opened / (1 << 20);
}
BENCHMARK(BM_Mp4WriterOpen)->Args({128, 128})->Args({1080, 1920})->Iterations(1)->Unit(benchmark::kMillisecond);

// A generated clip: 24 frames of a 128-pixel square at 12 a second, with
// two seconds of sound written first, as the development backend makes it.
Result<void> writeGeneratedClip(const std::filesystem::path& path, const std::function<void()>& afterEach) {
  auto writer = Mp4Writer::create({.path = path, .width = 128, .height = 128, .frameRate = 12, .audioSampleRate = 44100});
  if (!writer) return writer.error();
  afterEach();
  std::vector<float> hum(44100 * 2);
  for (std::size_t i = 0; i < hum.size(); ++i) hum[i] = i % 200 < 100 ? 0.2f : -0.2f;
  if (auto written = (*writer)->writeAudio(hum); !written) return written;
  afterEach();
  std::vector<std::uint8_t> bgra(128 * 128 * 4);
  for (int frame = 0; frame < 24; ++frame) {
    for (std::size_t p = 0; p < bgra.size(); ++p) bgra[p] = static_cast<std::uint8_t>(p * 7 + frame * 13);
    if (auto written = (*writer)->writeFrame(bgra.data(), 128 * 4, frame); !written) return written;
    afterEach();
  }
  auto finished = (*writer)->finish();
  afterEach();
  return finished;
}

std::filesystem::path benchFile(const char* name) {
  return std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()) + ".mp4");
}

void BM_GeneratedClipPeak(benchmark::State& state) {
  const std::filesystem::path path = benchFile("generated-clip-bench-");
  double peak = 0;
  for (auto _ : state) {
    const double before = heapInUse();
    peak = 0;
    auto written = writeGeneratedClip(path, [&] { peak = std::max(peak, heapInUse() - before); });
    if (!written) {
      state.SkipWithError(written.error().describe().c_str());
      break;
    }
  }
  std::filesystem::remove(path);
  state.counters["peak_mb"] = peak / (1 << 20);
}
BENCHMARK(BM_GeneratedClipPeak)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GeneratedClipStreamHeld(benchmark::State& state) {
  const std::filesystem::path path = benchFile("generated-clip-stream-bench-");
  if (auto written = writeGeneratedClip(path, [] {}); !written) {
    state.SkipWithError(written.error().describe().c_str());
    return;
  }
  double held = 0;
  for (auto _ : state) {
    const double before = heapInUse();
    auto stream = VideoFrameStream::open(path);
    auto first = stream ? (*stream)->next({.maxWidth = 480, .maxHeight = 480, .rgba = true}) : stream.error();
    if (!first || !*first) {
      state.SkipWithError("the clip does not read back");
      break;
    }
    held = heapInUse() - before;
  }
  std::filesystem::remove(path);
  state.counters["held_mb"] = held / (1 << 20);
}
BENCHMARK(BM_GeneratedClipStreamHeld)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::media
BENCHMARK_MAIN();
