/*
 * Publishes one image at a time from a shared cache or, on a miss, from an image pipeline whose
 * answer is then cached too. Each fetch takes a new generation number, under which its cancel
 * handle waits in loads_ until the answer arrives. cancel() marks all generations so far as void,
 * so late answers are dropped even when the pipeline can't stop them. Fetcher state is touched on
 * the UI thread only.
 */
#include "app/cards/image_fetcher.h"

#include <utility>

#include "app/telemetry/app_log.h"
#include "app/ui/image_loader_pipeline.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::cards {

std::optional<ui::Image> ImageCache::image(const std::string& key) const {
  auto it = images_.find(key);
  if (it == images_.end()) return std::nullopt;
  return it->second;
}

void ImageCache::store(const std::string& key, ui::Image image) { images_.insert_or_assign(key, std::move(image)); }

CancellableImagePipeline makeCancellableImagePipeline(image::ImageLoader& loader) {
  return [&loader](const appui::AuthenticatedRequest& request, std::function<void(Result<ui::Image>)> done) {
    return loader.load(appui::makeImageRequest(request), std::move(done));
  };
}

namespace {

// A pipeline without cancellation: a cancelled fetch's answer is dropped
// when it comes.
CancellableImagePipeline uncancellable(appui::ImagePipeline pipeline) {
  // An empty pipeline must stay empty: wrapped in a lambda it would pass the !pipeline_ test in
  // fetchImage and throw when called.
  if (!pipeline) return nullptr;
  return [pipeline = std::move(pipeline)](const appui::AuthenticatedRequest& request,
                                          std::function<void(Result<ui::Image>)> done) {
    pipeline(request, std::move(done));
    return runtime::Cancellable();
  };
}

}  // namespace

ImageFetcher::ImageFetcher(std::shared_ptr<ImageCache> cache, appui::ImagePipeline pipeline,
                           const appui::AuthenticatedAssetRequests& requests, Log log)
    : ImageFetcher(std::move(cache), uncancellable(std::move(pipeline)), requests, std::move(log)) {}

ImageFetcher::ImageFetcher(std::shared_ptr<ImageCache> cache, CancellableImagePipeline pipeline,
                           const appui::AuthenticatedAssetRequests& requests, Log log)
    : cache_(std::move(cache)), pipeline_(std::move(pipeline)), requests_(requests), log_(std::move(log)) {}

void ImageFetcher::loadImage(const std::string& url) {
  ZORB_ASSERT_UI_THREAD();
  if (std::optional<ui::Image> cached = cache_->image(url)) {
    // A fetch already under way is not stopped by a cache hit; its answer still replaces this
    // image when it arrives.
    image_ = std::move(cached);
    objectWillChange();
    return;
  }
  fetchImage(url);
}

void ImageFetcher::fetchImage(const std::string& url) {
  ZORB_ASSERT_UI_THREAD();
  std::optional<appui::AuthenticatedRequest> request = requests_.makeAuthenticatedImageRequest(url);
  if (!request || !pipeline_) return;
  // Numbers start at 1 and cancelledThrough_ at 0, so the first fetch counts. If fetches 1 and 2
  // are running, cancel() sets cancelledThrough_ to 2: both answers are dropped, while fetch 3 is
  // published.
  const int generation = ++generation_;
  // A weak pointer, so that a pending load doesn't keep the fetcher alive. The fetcher must be
  // owned by a shared_ptr, otherwise this is empty and every answer is dropped.
  std::weak_ptr<ImageFetcher> weak = weak_from_this();
  // Shared with the callback, which may run before pipeline_ returns or long after this call has
  // ended.
  auto answered = std::make_shared<bool>(false);
  runtime::Cancellable load = pipeline_(*request, [weak, generation, url, answered](Result<ui::Image> result) {
    *answered = true;
    std::shared_ptr<ImageFetcher> self = weak.lock();
    if (!self) return;
    if (auto it = self->loads_.find(generation); it != self->loads_.end()) {
      // Dropping a handle cancels its load, so a finished one is released before it is erased.
      it->second.release();
      self->loads_.erase(it);
    }
    if (generation <= self->cancelledThrough_) return;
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
  // A pipeline that answered at once has nothing left to cancel.
  if (*answered) {
    // Storing the handle now would leave an entry that no later answer removes.
    load.release();
  } else {
    loads_.emplace(generation, std::move(load));
  }
}

void ImageFetcher::cancel() {
  ZORB_ASSERT_UI_THREAD();
  // Set before the loads are cancelled, so that an answer given during cancel() is already void.
  cancelledThrough_ = generation_;
  // Taken out first: a cancelled load may answer at once.
  std::map<int, runtime::Cancellable> loads = std::move(loads_);
  // A moved-from map has unspecified contents; clearing makes it empty for certain.
  loads_.clear();
  for (auto& [generation, load] : loads) load.cancel();
}

}  // namespace zorb::cards
