// The memory an H.264 writer takes when it opens, for the app's two kinds
// of video: a 128-pixel square (a generated clip) and a 1080×1920 clip (a
// companion's recording). Each case opens a fresh writer and measures the
// heap's bytes in use before and after. Counters: "open_mb" for each size.
// Goal: under 150 MB for 1080×1920 and under 5 MB for the square, whatever
// the machine's number of cores (the encoder's own thread count grows with
// them, each thread with frames of its own: 550 MB on 15 cores).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/media/mp4_writer.h"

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

}  // namespace
}  // namespace zorb::media
BENCHMARK_MAIN();
