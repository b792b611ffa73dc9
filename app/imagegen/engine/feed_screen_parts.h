// What the engine drives of the feed screen's own parts, which live above
// it: the on-disk cache of the feed's previews and the recent-photos strip.
// The feed hands the real objects in through the engine's dependencies;
// without them the engine skips the steps that need them.
//
// Threading: main loop.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "app/models/imagegen/feed_preview_url.h"
#include "platform/runtime/task.h"

namespace zorb::imagegen {

// The on-disk cache of the feed's previews. Neither call fails: a missing or
// unreadable cache loads as an empty list; save failures are the cache's.
class FeedPreviewStore {
 public:
  virtual ~FeedPreviewStore() = default;
  // The cached previews in the cache's order.
  virtual runtime::Task<std::vector<FeedPreviewURL>> load() = 0;
  // Replaces what is cached with `previews`.
  virtual runtime::Task<void> save(std::vector<FeedPreviewURL> previews) = 0;
};

// The recent-photos strip at the top of the feed.
class CameraRollStrip {
 public:
  virtual ~CameraRollStrip() = default;
  // How many photos the strip shows; none before it has laid out.
  virtual std::optional<int> photosShownLimit() const = 0;
  // How many photos it holds now.
  virtual int photoCount() const = 0;
  // Fetches up to `limit` recent photos when the library may be read, then
  // calls `loaded` (not called without access).
  virtual void loadPhotos(int limit, std::function<void()> loaded) = 0;
  // Moves the strip's first shown photo on by `count`.
  virtual void advanceStartIndex(int count) = 0;
};

}  // namespace zorb::imagegen
