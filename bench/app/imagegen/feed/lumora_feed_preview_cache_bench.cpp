// The feed's preview cache on disk.
//
// Opening: loading a cache of 1,000 previews against one of 100 (same
// pictures, 256 x 384). Goal: "thousand_over_hundred" at most 12.
//
// Decoding: loading a cache of one preview against decoding the same PNG
// bytes with the bare decoder on the same pool (so both pay the same hop). Goal: "cached_over_bare" at most 1.3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/imagegen/feed/lumora_feed_preview_cache.h"
#include "app/ui/ui_platform_image.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/image_codec.h"

namespace {

using namespace zorb;
using namespace zorb::imagegen;
namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

ui::PixelBuffer previewPixels() {
  ui::PixelBuffer pixels(256, 384);
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      pixels.set(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y), 255});
  return pixels;
}

// A caches folder holding a preview cache of `count` copies of one picture.
struct CachedFeed {
  runtime::MainLoop loop;
  runtime::ThreadPool pool{2, loop};
  fs::path caches = fs::temp_directory_path() / ("preview-bench-" + foundation::Uuid::random().uuidString());
  std::unique_ptr<LumoraFeedPreviewCache> cache;
  std::vector<std::uint8_t> png;

  explicit CachedFeed(int count) {
    cache = std::make_unique<LumoraFeedPreviewCache>(loop, pool, caches, LumoraFeedPreviewCache::Services{});
    png = *ui::encodePng(previewPixels());
    fs::create_directories(cache->imageDirectory());
    std::vector<LumoraFeedPreviewCache::File> files;
    for (int i = 0; i < count; ++i) {
      const std::string name = "p" + std::to_string(i) + ".png";
      std::ofstream(cache->imageDirectory() / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
      files.push_back({LumoraFeedPreviewCache::File::Kind::image, name});
    }
    std::ofstream(cache->manifestFile()) << LumoraFeedPreviewCache::encodeManifest(files);
  }
  ~CachedFeed() {
    std::error_code ec;
    fs::remove_all(caches, ec);
  }

  // Seconds to load the whole cache once.
  double loadSeconds() {
    const auto start = Steady::now();
    std::size_t loaded = 0;
    auto handle = runtime::spawn(
        loop, [](LumoraFeedPreviewCache* cache, std::size_t* out, runtime::MainLoop* loop) -> runtime::Task<void> {
          auto previews = co_await cache->load();
          *out = previews.size();
          loop->stop();
        }(cache.get(), &loaded, &loop));
    loop.run();
    benchmark::DoNotOptimize(loaded);
    return std::chrono::duration<double>(Steady::now() - start).count();
  }
  // Seconds to decode the cached PNG bytes once with the bare decoder, on
  // the same pool the cache decodes on.
  double bareDecodeSeconds() {
    const auto start = Steady::now();
    auto handle = runtime::spawn(
        loop, [](runtime::ThreadPool* pool, const std::vector<std::uint8_t>* png,
                 runtime::MainLoop* loop) -> runtime::Task<void> {
          auto decoding = runtime::runOn(*pool, [png] {
            return ui::decodeImage(std::span<const std::uint8_t>(png->data(), png->size())).ok();
          });
          const bool decoded = co_await decoding;
          benchmark::DoNotOptimize(decoded);
          loop->stop();
        }(&pool, &png, &loop));
    loop.run();
    return std::chrono::duration<double>(Steady::now() - start).count();
  }
};

void BM_OpeningAThousandCachedPreviews(benchmark::State& state) {
  CachedFeed hundred(100);
  CachedFeed thousand(1000);
  double small = 0;
  double large = 0;
  for (auto _ : state) {
    small += hundred.loadSeconds();
    large += thousand.loadSeconds();
  }
  state.counters["thousand_over_hundred"] = large / small;
}
BENCHMARK(BM_OpeningAThousandCachedPreviews)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CachedPreviewAgainstBareDecoder(benchmark::State& state) {
  CachedFeed one(1);
  double cached = 0;
  double bare = 0;
  for (auto _ : state) {
    cached += one.loadSeconds();
    bare += one.bareDecodeSeconds();
  }
  state.counters["cached_over_bare"] = cached / bare;
  state.counters["bare_ms"] = bare * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CachedPreviewAgainstBareDecoder)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
BENCHMARK_MAIN();
