// ImageCache and ImageFetcher: the images of answer cards (company logos).
// ImageCache keeps decoded images by the address text asked for (before it
// is resolved against the asset server: two texts for one address are two
// entries); ImageFetcher publishes the image of one address, answering from
// the cache first and otherwise loading it through the image pipeline with
// the user's credentials, which AuthenticatedAssetRequests sends only to the
// asset origins.
//
// Both live on the main loop. A fetch's answer arrives there; after
// cancel(), or once the fetcher is gone, a pending answer is dropped, and
// over a cancellable pipeline (the image loader's) the download ends too
// unless another load waits for it.
//
//   auto fetcher = std::make_shared<ImageFetcher>(cache, makeCancellableImagePipeline(loader), requests);
//   fetcher->loadImage("logos/AAPL.png");
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/ui/authenticated_asset_requests.h"
#include "app/ui/lazy_image.h"
#include "platform/image/image_loader.h"
#include "platform/runtime/cancellable.h"
#include "platform/foundation/log_level.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/state.h"

namespace zorb::cards {

class ImageCache : public ui::ObservableObject {
 public:
  std::optional<ui::Image> image(const std::string& key) const;
  void store(const std::string& key, ui::Image image);

 private:
  std::map<std::string, ui::Image> images_;
};

// An image pipeline whose loads stop when their handle is cancelled or
// dropped; `done` runs once, on the main loop.
using CancellableImagePipeline = std::function<runtime::Cancellable(
    const appui::AuthenticatedRequest& request, std::function<void(Result<ui::Image>)> done)>;

// Over the app's image loader, which must outlive every copy.
CancellableImagePipeline makeCancellableImagePipeline(image::ImageLoader& loader);

class ImageFetcher : public ui::ObservableObject, public std::enable_shared_from_this<ImageFetcher> {
 public:
  using Log = std::function<void(std::string_view message, foundation::LogLevel level)>;

  // `log` receives the fetch errors; the app log when empty.
  ImageFetcher(std::shared_ptr<ImageCache> cache, appui::ImagePipeline pipeline,
               const appui::AuthenticatedAssetRequests& requests, Log log = {});
  ImageFetcher(std::shared_ptr<ImageCache> cache, CancellableImagePipeline pipeline,
               const appui::AuthenticatedAssetRequests& requests, Log log = {});

  const std::optional<ui::Image>& image() const { return image_; }

  // From the cache, else fetchImage.
  void loadImage(const std::string& url);
  // Loads and publishes; a request that cannot be made (signed out, no
  // address) publishes nothing; a failure logs "Error fetching Zorb Icon
  // image: <error>" and keeps the image shown before.
  void fetchImage(const std::string& url);
  // Drops the answers of the fetches under way and cancels their loads.
  // Otherwise every answer is published as it arrives: the last to arrive
  // decides the image.
  void cancel();

 private:
  std::shared_ptr<ImageCache> cache_;
  CancellableImagePipeline pipeline_;
  // The loads under way, by generation.
  std::map<int, runtime::Cancellable> loads_;
  const appui::AuthenticatedAssetRequests& requests_;
  Log log_;
  std::optional<ui::Image> image_;
  int generation_ = 0;
  int cancelledThrough_ = 0;
};

}  // namespace zorb::cards
