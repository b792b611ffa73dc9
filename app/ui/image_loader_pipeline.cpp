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
  // The loader's handle: a view that leaves stops its download unless
  // another load of the same picture still waits for it.
  return [&loader](const AuthenticatedRequest& request, ImagePipeline::Done done) {
    return loader.load(makeImageRequest(request), std::move(done));
  };
}

}  // namespace zorb::appui
