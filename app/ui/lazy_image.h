// LazyImage: a remote picture loaded through the app's image pipeline while
// its node is shown, and the three states the content is built for: still
// loading, loaded, failed. The load starts when the node first appears and
// is not repeated while the node stays; a node that leaves and comes back
// loads again (the pipeline's caches make that cheap).
//
// `ImagePipeline` is the loader: it answers a request once, on the main
// loop, with the picture or the error.
//
// Built on the main loop.
//
//   Node page = LazyImage(request, pipeline, [](const LazyImageState& s) {
//     if (s.image) return ImageScrollView(*s.image);
//     return s.error ? errorPlaceholder() : ProgressView();
//   });
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/ui/authenticated_asset_requests.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

using ImagePipeline =
    std::function<void(const AuthenticatedRequest& request, std::function<void(Result<ui::Image>)> done)>;

struct LazyImageState {
  std::optional<ui::Image> image;
  std::optional<Error> error;
  bool isLoading() const { return !image && !error; }
};

ui::Node LazyImage(AuthenticatedRequest request, ImagePipeline pipeline,
                   std::function<ui::Node(const LazyImageState&)> content);

}  // namespace zorb::appui
