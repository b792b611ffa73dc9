#include "app/ui/image_loader_pipeline.h"

#include <chrono>
#include <cmath>

namespace zorb::appui {

image::ImageRequest makeImageRequest(const AuthenticatedRequest& request) {
  image::ImageRequest out{.url = request.url.absoluteString()};
  out.headers.assign(request.headers.begin(), request.headers.end());
  out.timeout = std::chrono::milliseconds(std::llround(request.timeoutSeconds * 1000));
  return out;
}

ImagePipeline makeImagePipeline(image::ImageLoader& loader) {
  return [&loader](const AuthenticatedRequest& request, std::function<void(Result<ui::Image>)> done) {
    // The view drops an answer that comes after it has gone; the download
    // finishes and fills the caches for the next time it is shown.
    loader.load(makeImageRequest(request), std::move(done)).release();
  };
}

}  // namespace zorb::appui
