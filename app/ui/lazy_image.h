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

// Loads the picture at `text` (a full URL or a path on the asset server)
// with the user's credentials: `done` gets the picture, or nothing when no
// request can be made (signed out, no URL; the requests log why), the
// pipeline is missing or it fails. `done` runs once, on the main loop.
void loadAuthenticatedImage(const AuthenticatedAssetRequests& requests, std::string_view text,
                            const ImagePipeline& pipeline, std::function<void(std::optional<ui::Image>)> done);

ui::Node LazyImage(AuthenticatedRequest request, ImagePipeline pipeline,
                   std::function<ui::Node(const LazyImageState&)> content);

}  // namespace zorb::appui
