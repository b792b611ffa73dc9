// Opening a video in a tile or the viewer: the probe and the first frame on
// the caller's thread, the rest decoded later on the player's own. Goal: a
// clip ten times longer opens in at most 1.5x the time of the short one.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/imagegen/library/tile_video_player.h"
#include "platform/media/mp4_writer.h"
#include "platform/ui/views/timeline.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;

// A 1280×720 clip at 30 frames a second, made once per length.
const fs::path& clip(int seconds) {
  static std::map<int, fs::path> made;
  if (auto found = made.find(seconds); found != made.end()) return found->second;
  const fs::path folder = fs::temp_directory_path() / ("tile-player-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path path = folder / ("clip-" + std::to_string(seconds) + ".mp4");
  auto writer = media::Mp4Writer::create({.path = path, .width = 1280, .height = 720, .frameRate = 30});
  std::vector<std::uint8_t> frame(1280 * 720 * 4);
  for (int i = 0; i < seconds * 30; ++i) {
    for (std::size_t p = 0; p < frame.size(); ++p) frame[p] = static_cast<std::uint8_t>(p / 4 + i * 3);
    (void)(*writer)->writeFrame(frame.data(), 1280 * 4, i);
  }
  (void)(*writer)->finish();
  return made.emplace(seconds, path).first->second;
}

void BM_OpenVideo(benchmark::State& state) {
  const fs::path& file = clip(static_cast<int>(state.range(0)));
  ui::ManualTimeline timeline;
  for (auto _ : state) {
    auto player = DecodedVideoPlayer::open(file, timeline);
    if (!player) state.SkipWithError(player.error().message().c_str());
    benchmark::DoNotOptimize(player);
  }
}
BENCHMARK(BM_OpenVideo)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::imagegen

BENCHMARK_MAIN();
