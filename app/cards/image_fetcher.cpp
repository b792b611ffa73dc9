#include "app/cards/image_fetcher.h"

#include <utility>

#include "app/telemetry/app_log.h"

namespace zorb::cards {

std::shared_ptr<ImageCache> ImageCache::shared() {
  static const std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>();
  return cache;
}

std::optional<ui::Image> ImageCache::image(const std::string& key) const {
  auto it = images_.find(key);
  if (it == images_.end()) return std::nullopt;
  return it->second;
}

void ImageCache::store(const std::string& key, ui::Image image) { images_.insert_or_assign(key, std::move(image)); }

ImageFetcher::ImageFetcher(std::shared_ptr<ImageCache> cache, appui::ImagePipeline pipeline,
                           const appui::AuthenticatedAssetRequests& requests, Log log)
    : cache_(std::move(cache)), pipeline_(std::move(pipeline)), requests_(requests), log_(std::move(log)) {}

void ImageFetcher::loadImage(const std::string& url) {
  if (std::optional<ui::Image> cached = cache_->image(url)) {
    image_ = std::move(cached);
    objectWillChange();
    return;
  }
  fetchImage(url);
}

void ImageFetcher::fetchImage(const std::string& url) {
  std::optional<appui::AuthenticatedRequest> request = requests_.makeAuthenticatedImageRequest(url);
  if (!request || !pipeline_) return;
  const int generation = ++generation_;
  std::weak_ptr<ImageFetcher> weak = weak_from_this();
  pipeline_(*request, [weak, generation, url](Result<ui::Image> result) {
    std::shared_ptr<ImageFetcher> self = weak.lock();
    if (!self || generation <= self->cancelledThrough_) return;
    if (!result.ok()) {
      const std::string line = "Error fetching Zorb Icon image: " + result.error().describe();
      if (self->log_) {
        self->log_(line, foundation::LogLevel::error);
      } else {
        telemetry::logMessage(line, foundation::LogLevel::error);
      }
      return;
    }
    self->image_ = *result;
    self->cache_->store(url, *result);
    self->objectWillChange();
  });
}

void ImageFetcher::cancel() { cancelledThrough_ = generation_; }

}  // namespace zorb::cards
