// LumoraImagePlacement: places every picture the feed delivers into the
// rows of its prompt (the prompts' `promptToSections`), keeps its decoded
// picture in the picture cache, tells the screens which row and which item
// changed, counts pictures that arrive for the first time and records the
// analytics of first arrival, time to first picture and moderation.
//
// A picture goes to the prompt of its request, else to the current prompt;
// without either, or for a discarded request, it is dropped. A picture at a
// position beyond the row's end fills the gap with placeholders (grid index
// -1) that its own later pictures refine in place. A position more than
// kMaxPlaceholderRun beyond the row's end is refused with a log line, so a
// bad frame never makes a huge row. Analytics carry no prompt text.
//
// Threading: main loop only, like the prompts it writes into.
// Ownership: holds the prompts and the cache by reference; the engine owns
// all three.
//
//   LumoraImagePlacement placement(loop, prompts, cache, services);
//   placement.receiveImage(info);
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <variant>

#include "app/imagegen/engine/lumora_error_toasts.h"
#include "app/imagegen/engine/lumora_feed_prompts.h"
#include "app/imagegen/engine/lumora_image_cache.h"
#include "app/imagegen/engine/lumora_output_event.h"
#include "app/models/imagegen/lumora_image.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::imagegen {

class LumoraImagePlacement {
 public:
  static constexpr std::int64_t kMaxPlaceholderRun = 64;
  static constexpr double kPlaceholderAspectRatio = 2.0 / 3.0;

  struct Services {
    std::function<void(const FeedAnalyticsEvent&)> recordEvent;
    // "image_feed_ttft" with its value in seconds, to the feature-flag
    // service and telemetry only.
    std::function<void(double seconds)> recordTimeToFirstPicture;
    // Adds one first-seen picture to the generated total (and checks the
    // feedback popup).
    std::function<void()> countNewPicture;
    FeedLog log = FeedLog::app();
  };

  LumoraImagePlacement(runtime::MainLoop& loop, LumoraFeedPrompts& prompts, LumoraImageCache& cache,
                       Services services);

  // The picture's cache key: its URL, else job id, "_" and grid index.
  static std::string pictureKey(const LumoraImageInfo& info);
  // The item's identity as a tile: request id, "_" and order.
  static std::string positionKey(const LumoraImageInfo& info);

  void receiveImage(const LumoraImageInfo& info);

  // Empties the first-seen set (the engine's reload).
  void removeAll() { uniqueImageIds_.clear(); }
  const std::set<std::string>& uniqueImageIds() const { return uniqueImageIds_; }

  runtime::PassthroughSubject<LumoraImage> updateImages;
  // A picture entered the cache.
  runtime::PassthroughSubject<std::monostate> urlToImageChanged;

 private:
  void record(std::string name, std::map<std::string, std::optional<std::string>> properties = {});

  runtime::MainLoop& loop_;
  LumoraFeedPrompts& prompts_;
  LumoraImageCache& cache_;
  Services services_;
  std::set<std::string> uniqueImageIds_;
};

}  // namespace zorb::imagegen
