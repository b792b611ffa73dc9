/*
 * Answers a picture request from the cache, by decoding base64 text, or through a download that
 * later callers for the same source join. loadImage turns an item into a source string,
 * loadImageSource chooses the route, fetch runs one transfer, and finish stores the result and
 * answers the waiters. ongoing_ and transfers_ belong to the main loop; the session's thread works
 * from captured copies and posts its outcome back. A failed first attempt goes through fetch once
 * more, so one download makes at most two transfers.
 */
#include "app/imagegen/engine/lumora_image_loader.h"

#include <span>
#include <utility>

#include "platform/foundation/base64.h"
#include "platform/foundation/url.h"
#include "platform/http/url_error.h"
#include "platform/image/bounded_image_decoder.h"

namespace zorb::imagegen {

namespace {

std::optional<ui::Image> decode(const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  auto image = image::BoundedImageDecoder().decode(std::span<const std::uint8_t>(data, bytes.size()));
  if (!image) return std::nullopt;
  return std::move(*image);
}

bool isWebURL(const std::string& source) {
  return source.starts_with("https://") || source.starts_with("http://");
}

}  // namespace

LumoraImageLoader::LumoraImageLoader(runtime::MainLoop& loop, LumoraImageCache& cache, http::UrlSession& session,
                                     Services services)
    : loop_(loop),
      cache_(cache),
      session_(session),
      services_(std::move(services)),
      self_(std::make_shared<LumoraImageLoader*>(this)) {}

LumoraImageLoader::~LumoraImageLoader() {
  // Expiring self_ first makes outcomes already posted to the loop return before they touch the
  // destroyed loader.
  self_.reset();
  transfers_.clear();
}

void LumoraImageLoader::record(std::string name, std::map<std::string, std::optional<std::string>> properties) {
  if (services_.recordEvent) services_.recordEvent(FeedAnalyticsEvent{std::move(name), std::move(properties)});
}

void LumoraImageLoader::loadImage(const LumoraImage& image, Completion completion) {
  loop_.assertCurrent();
  if (image.gridIndex == -1) {
    if (completion) completion(std::nullopt);
    return;
  }
  // An item without a URL, with job j7 and grid index 2, gives "j7_2", the same key under which
  // LumoraImagePlacement caches a picture that arrived as data.
  const std::string source = image.imageURL ? *image.imageURL : image.jobId + "_" + std::to_string(image.gridIndex);
  loadImageSource(source, std::move(completion), image.progress);
}

void LumoraImageLoader::loadImageSource(const std::string& source, Completion completion, double progress) {
  loop_.assertCurrent();
  // The cache is asked before progress is looked at, so a picture already held is returned even
  // for an unfinished item.
  if (auto hit = cache_.find(source)) {
    if (completion) completion(std::move(*hit));
    return;
  }
  if (!isWebURL(source)) {
    std::optional<ui::Image> image;
    // Text that is not base64 and bytes that do not decode both answer with nothing. A decoded
    // result goes to the caller without entering the cache.
    if (auto bytes = foundation::base64Decode(source)) {
      image = decode(std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }
    if (completion) completion(std::move(image));
    return;
  }
  if (progress != 100) return;
  if (auto it = ongoing_.find(source); it != ongoing_.end()) {
    if (completion) it->second.push_back(std::move(completion));
    return;
  }
  if (!foundation::Url::parse(source)) return;
  auto& waiting = ongoing_[source];
  if (completion) waiting.push_back(std::move(completion));
  http::HttpRequest request{.url = source,
                            .timeout = std::chrono::seconds(60),
                            .followRedirects = true,
                            .maxBodyBytes = http::kPictureBodyLimit};
  if (services_.credentialHeaders) {
    // A retry sends this same request again, so the credential headers are read once per download,
    // not once per attempt.
    request.headers = services_.origins.headersFor(source, services_.credentialHeaders());
  }
  fetch(request, source, false);
}

void LumoraImageLoader::fetch(const http::HttpRequest& request, const std::string& source, bool secondAttempt) {
  const std::uint64_t id = nextTransfer_++;
  std::weak_ptr<LumoraImageLoader*> weak = self_;
  runtime::MainLoop* loop = &loop_;
  // The completion runs on the session's thread: the picture is decoded
  // there, then the outcome goes to the main loop.
  transfers_[id] = session_.start(request, [weak, loop, id, request, source,
                                            secondAttempt](Result<http::HttpResponse> response) {
    // Nothing is posted for a cancelled transfer, so the code that cancels must answer the waiters
    // itself, as cancelAll does.
    if (!response && response.error().isCancelled()) return;
    Attempt attempt;
    if (!response) {
      attempt.error = response.error().describe();
      attempt.final = http::isUrlError(response.error(), http::UrlErrorCode::dataLengthExceedsMaximum);
    } else if (response->body.empty()) {
      attempt.error = "No image data.";
    } else if (auto image = decode(response->body)) {
      attempt.image = std::move(image);
    } else {
      attempt.error = "No image.";
    }
    loop->post([weak, id, request, source, secondAttempt, attempt = std::move(attempt)]() mutable {
      auto self = weak.lock();
      if (!self) return;
      LumoraImageLoader& me = **self;
      me.transfers_.erase(id);
      if (!me.ongoing_.contains(source)) return;  // cancelled meanwhile
      if (attempt.image) {
        me.finish(source, std::move(attempt.image));
        return;
      }
      me.record("lumora_load_image_error", {{"readableDescription", attempt.error}, {"download_url", source}});
      if (secondAttempt || attempt.final) {
        me.finish(source, std::nullopt);
        return;
      }
      me.services_.log.print("Retrying for " + source);
      me.record("lumora_load_image_retry", {{"download_url", source}});
      me.fetch(request, source, true);
    });
  });
}

void LumoraImageLoader::finish(const std::string& source, std::optional<ui::Image> image) {
  // The entry is taken out and the cache filled before the callbacks run, so a callback may ask
  // for the same source again without joining a download that has already ended.
  auto node = ongoing_.extract(source);
  if (image) {
    cache_.insert(source, *image);
  }
  if (!node.empty()) {
    for (auto& callback : node.mapped()) callback(image);
  }
  if (image) urlToImageChanged.send(std::monostate{});
}

void LumoraImageLoader::cancelAll() {
  loop_.assertCurrent();
  // Moving the map out first lets a callback start a new load without changing the map being
  // walked.
  auto waiting = std::move(ongoing_);
  ongoing_.clear();
  transfers_.clear();
  for (auto& [source, callbacks] : waiting) {
    for (auto& callback : callbacks) callback(std::nullopt);
  }
}

}  // namespace zorb::imagegen
