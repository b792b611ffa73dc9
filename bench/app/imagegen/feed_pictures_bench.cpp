// Pictures arriving on the image feed.
//
// Preview: an image frame (a 256 x 384 JPEG preview as a base64 blob) read
// into an event, placed into its prompt's row and decoded into the picture
// cache, against the bare work of decoding the base64 text and the JPEG.
// Goal: "preview_over_bare" at most 1.3.
//
// Placement: placing a picture while the feed holds 10 prompts with 10 rows
// each, against one prompt with one row. Goal: "many_over_one" at most 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <span>
#include <string>

#include "app/imagegen/engine/lumora_chunk_mapper.h"
#include "app/imagegen/engine/lumora_image_placement.h"
#include "platform/foundation/base64.h"
#include "platform/image/bounded_image_decoder.h"
#include "platform/ui/core/image_codec.h"
#include "platform/websocket/scripted_web_socket.h"

namespace {

using namespace zorb;
using namespace zorb::imagegen;
using Steady = std::chrono::steady_clock;

// Both callbacks drop what they are given, so that writing log lines adds nothing to the measured
// times.
FeedLog quiet() {
  return FeedLog{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}};
}

// A feed with its prompts, placement and cache, on virtual time.
struct Feed {
  // The order of these members matters: the constructor hands the earlier ones to the later ones,
  // and destruction runs in reverse, so placement goes before the prompts, cache and loop it was
  // given.
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  websocket::ScriptedWebSockets sockets;
  LumoraImageCache cache;
  std::unique_ptr<LumoraSpeechRecognizer> client;
  std::unique_ptr<LumoraFeedPrompts> prompts;
  std::unique_ptr<LumoraImagePlacement> placement;

  Feed() {
    client = std::make_unique<LumoraSpeechRecognizer>(
        loop, sockets.factory(),
        LumoraSpeechRecognizer::Environment{.feedURL = [] { return std::string("wss://feed.zorb.dev/ws"); },
                                            .log = quiet()});
    prompts = std::make_unique<LumoraFeedPrompts>(
        loop, *client, LumoraFeedPrompts::Services{.userSettings = {}, .recordEvent = {}, .log = quiet()});
    // The event and counting callbacks do nothing, which leaves only the placement's own work in
    // the timings.
    placement = std::make_unique<LumoraImagePlacement>(
        loop, *prompts, cache,
        LumoraImagePlacement::Services{.recordEvent = [](const FeedAnalyticsEvent&) {},
                                       .recordTimeToFirstPicture = [](double) {},
                                       .countNewPicture = [] {},
                                       .log = quiet()});
  }
};

// The channels are x, y and x ^ y cut to eight bits, so the picture varies everywhere instead of
// being one flat colour. Rows past 255 wrap: y = 300 gives a green of 44.
std::string previewBlob() {
  ui::PixelBuffer pixels(256, 384);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      pixels.set(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y), 255});
    }
  }
  auto jpeg = ui::encodeJpeg(pixels, 0.8);
  return foundation::base64Encode(std::span<const std::uint8_t>(jpeg->data(), jpeg->size()));
}

void BM_PreviewToCache(benchmark::State& state) {
  const std::string blob = previewBlob();
  // Base64 text has no quotes or backslashes, so the blob can be spliced into the JSON without
  // escaping.
  const std::string frame = R"({"type":"image","section_id":1,"job_id":"j","grid_index":0,"order":0,"request_id":"r",)"
                            R"("percentage_complete":40,"blob":")" + blob + R"("})";
  Feed feed;
  // The request ID must equal the frame's "r", and the prompt must be sent before the first frame,
  // so that the picture has a prompt to be placed under.
  feed.prompts->sendTextPrompt("a harbour at dusk", "r");
  LumoraChunkMapper mapper(quiet());
  // Made once outside the loop, so that its construction is not charged to the bare side.
  image::BoundedImageDecoder decoder;
  double previewSeconds = 0;
  double bareSeconds = 0;
  for (auto _ : state) {
    auto start = Steady::now();
    for (const auto& event : mapper.events(frame)) {
      if (const auto* image = event.get<LumoraOutputEvent::Image>()) feed.placement->receiveImage(image->info);
    }
    // One reading ends the first span and starts the second, so both sides are timed back to back
    // in the same iteration.
    auto middle = Steady::now();
    auto bytes = foundation::base64Decode(blob);
    auto picture = decoder.decode(std::span<const std::uint8_t>(bytes->data(), bytes->size()));
    benchmark::DoNotOptimize(picture);
    auto end = Steady::now();
    previewSeconds += std::chrono::duration<double>(middle - start).count();
    bareSeconds += std::chrono::duration<double>(end - middle).count();
  }
  // A frame that was not read or placed would make the measured path look cheap, so the ratio
  // counts only if the picture reached the cache.
  if (!feed.cache.find("j_0")) state.SkipWithError("the preview was not cached");
  state.counters["preview_over_bare"] = previewSeconds / bareSeconds;
}
BENCHMARK(BM_PreviewToCache)->Unit(benchmark::kMillisecond);

// Seconds per placed picture with `prompts` prompts of `rows` rows held.
double placementSeconds(int prompts, int rows, int pictures) {
  // Each call builds its own feed, so pictures from earlier calls never add to the load. Filling
  // it happens before the clock starts.
  Feed feed;
  for (int p = 0; p < prompts; ++p) {
    const std::string request = "held-" + std::to_string(p);
    feed.prompts->sendTextPrompt("prompt " + std::to_string(p), request);
    for (int r = 0; r < rows; ++r) {
      for (int o = 0; o < 4; ++o) {
        // Held pictures carry neither data nor a URL. With 10 prompts of 10 rows this makes 400 of
        // them, against 4 for one prompt with one row.
        feed.placement->receiveImage(LumoraImageInfo{.imageData = std::nullopt, .index = o, .jobId = "job" + std::to_string(r),
                                                     .sectionId = r, .order = o, .requestId = request,
                                                     .imageURL = std::nullopt, .isModerated = false,
                                                     .progress = std::nullopt});
      }
    }
  }
  feed.prompts->sendTextPrompt("the live prompt", "live");
  const auto start = Steady::now();
  for (int i = 0; i < pictures; ++i) {
    // Sections cycle through 8 rows of 4: i = 5 goes to section 1, order 1, and i = 32 is back at
    // section 0, order 0. The live prompt thus stays equally small in both cases, while each
    // picture still brings a new URL.
    feed.placement->receiveImage(LumoraImageInfo{.imageData = std::nullopt, .index = i % 4, .jobId = "live-job",
                                                 .sectionId = i / 4 % 8, .order = i % 4, .requestId = "live",
                                                 .imageURL = "https://assets.zorb.app/p/" + std::to_string(i) + ".jpg",
                                                 .isModerated = false, .progress = std::nullopt});
  }
  return std::chrono::duration<double>(Steady::now() - start).count() / pictures;
}

void BM_PlacementWithManyPromptsHeld(benchmark::State& state) {
  double one = 0;
  double many = 0;
  for (auto _ : state) {
    one += placementSeconds(1, 1, 2000);
    many += placementSeconds(10, 10, 2000);
  }
  state.counters["many_over_one"] = many / one;
}
// The library's own time per iteration includes filling the feeds; only the counter leaves that
// out.
BENCHMARK(BM_PlacementWithManyPromptsHeld)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
BENCHMARK_MAIN();
