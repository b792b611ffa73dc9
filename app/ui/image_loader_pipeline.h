// The app's `ImagePipeline` (lazy_image.h) over the platform image loader:
// an authenticated request becomes an image request with its URL, headers
// and time-out, and the loader's answer arrives on the main loop, as
// `LazyImage` and `loadAuthenticatedImage` expect.
//
// Built on the main loop. The loader must outlive every copy of the
// pipeline (the app keeps one loader for its whole life).
//
//   image::ImageLoader loader({.diskFolder = home / "Caches/images"}, http::UrlSession::shared(), pool);
//   Node root = screen.environment(AppEnvironment::imagePipeline(), makeImagePipeline(loader));
#pragma once

#include "app/ui/lazy_image.h"
#include "platform/image/image_loader.h"

namespace zorb::appui {

image::ImageRequest makeImageRequest(const AuthenticatedRequest& request);

ImagePipeline makeImagePipeline(image::ImageLoader& loader);

}  // namespace zorb::appui
