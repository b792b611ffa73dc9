// LumoraImageLoader: the picture of a media item, from the picture cache,
// by download (one retry at once after a failed attempt, none after a
// picture file larger than the HTTP layer's picture cap), or by decoding
// base64 text. Downloads follow redirects.
//
// Downloads of one source are shared by every caller that asks while one
// runs; each caller is answered once, in the order they asked. Unfinished
// pictures (progress other than 100) are not downloaded and their callers
// are not called. Credential headers go only to the asset origins. The
// download is decoded off the main loop, on the URL session's thread.
//
// Threading: main loop. A cache hit and a base64 result answer at once; a
// download answers on the main loop. `cancelAll` (the engine's reload)
// answers every waiting caller with nothing.
// Ownership: the engine owns it, with the cache and session outliving it;
// transfers in flight do nothing once it is gone.
//
//   loader.loadImage(item, [](std::optional<ui::Image> picture) { if (picture) show(*picture); });
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/imagegen/engine/feed_log.h"
#include "app/imagegen/engine/lumora_error_toasts.h"
#include "app/imagegen/engine/lumora_image_cache.h"
#include "app/imagegen/engine/media_request_origins.h"
#include "app/models/imagegen/lumora_image.h"
#include "platform/http/url_session.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::imagegen {

class LumoraImageLoader {
 public:
  using Completion = std::function<void(std::optional<ui::Image>)>;

  struct Services {
    // The session's credential headers; empty without credentials.
    std::function<MediaRequestOrigins::Headers()> credentialHeaders;
    MediaRequestOrigins origins = MediaRequestOrigins(std::vector<std::string>{});
    std::function<void(const FeedAnalyticsEvent&)> recordEvent;
    FeedLog log = FeedLog::app();
  };

  LumoraImageLoader(runtime::MainLoop& loop, LumoraImageCache& cache, http::UrlSession& session, Services services);
  ~LumoraImageLoader();

  // The picture of `image`: none for a placeholder (grid index -1).
  void loadImage(const LumoraImage& image, Completion completion);
  // The picture behind `source` (URL, cache key or base64 text).
  void loadImageSource(const std::string& source, Completion completion, double progress);
  // Answers every waiting caller with nothing and forgets the downloads.
  void cancelAll();

  std::size_t ongoingRequestCount() const { return ongoing_.size(); }

  runtime::PassthroughSubject<std::monostate> urlToImageChanged;

 private:
  struct Attempt {
    std::optional<ui::Image> image;
    std::optional<std::string> error;  // readable description
    bool final = false;                // not worth a retry
  };
  void fetch(const http::HttpRequest& request, const std::string& source, bool secondAttempt);
  void finish(const std::string& source, std::optional<ui::Image> image);
  void record(std::string name, std::map<std::string, std::optional<std::string>> properties);

  runtime::MainLoop& loop_;
  LumoraImageCache& cache_;
  http::UrlSession& session_;
  Services services_;
  // Source -> callers waiting for its download. An entry with no callers
  // still marks the download as running.
  std::map<std::string, std::vector<Completion>> ongoing_;
  std::map<std::uint64_t, runtime::Cancellable> transfers_;
  std::uint64_t nextTransfer_ = 0;
  std::shared_ptr<LumoraImageLoader*> self_;
};

}  // namespace zorb::imagegen
