// ImageLoader: the app's one loader of remote pictures. A load looks in the
// memory cache, then the disk cache, then downloads over the HTTP layer, and
// decodes on the background pool within the pixel limits (see
// bounded_image_decoder.h), so the main loop never waits on bytes or pixels.
//
// Loads of one URL (at one scale) in flight at once share one download and
// one decode. A picture is stored in both caches once it decodes; bytes that
// do not decode are never stored, and a disk file whose bytes no longer
// decode is deleted and the picture downloaded again. A download follows
// the HTTP layer's redirects and takes at most `maxDownloadBytes`. Failures:
// the HTTP layer's URL errors (time-out, unreachable host, a body past the
// cap, ...), `badStatus` for a non-2xx answer and `tooLarge`
// (image_load_error.h), the codec's "image" errors for bytes that are no
// picture.
//
// Threading: `load` may be called from any thread; every completion runs
// once, on the pool's main loop. Ownership: the loader uses the session and
// the pool it is given, which outlive it; destroying the loader ends its
// downloads and completes the loads still pending with a cancelled error.
//
//   ImageLoader loader({.diskFolder = home / "Caches/images"}, UrlSession::shared(), pool);
//   auto load = loader.load({.url = url}, [](Result<ui::Image> image) { if (image) show(*image); });
//   // dropping `load` cancels it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/http/url_session.h"
#include "platform/image/bounded_image_decoder.h"
#include "platform/image/disk_image_cache.h"
#include "platform/image/image_request.h"
#include "platform/image/memory_image_cache.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/result.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image.h"

namespace zorb::image {

struct ImageLoaderConfiguration {
  std::size_t memoryByteLimit = std::size_t{64} << 20;
  // No disk cache when empty.
  std::optional<std::filesystem::path> diskFolder;
  std::size_t diskByteLimit = std::size_t{128} << 20;
  // The largest picture file downloaded.
  std::size_t maxDownloadBytes = http::kPictureBodyLimit;
  PixelLimits pixelLimits;
};

class ImageLoader {
 public:
  using Completion = std::function<void(Result<ui::Image>)>;

  ImageLoader(ImageLoaderConfiguration configuration, http::UrlSession& session, runtime::ThreadPool& pool);
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // Starts loading; `done` runs exactly once on the main loop, also after a
  // memory hit. Dropping or cancelling the handle completes `done` with a
  // cancelled error, and ends the download when no other load waits for it.
  runtime::Cancellable load(ImageRequest request, Completion done);

  // The loads asked for whose `done` has not yet run: none once every
  // picture asked for has come, failed or been cancelled. Any thread.
  std::size_t loadsUnanswered() const;

  MemoryImageCache& memoryCache();
  // Null without a disk folder.
  DiskImageCache* diskCache();

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace zorb::image
