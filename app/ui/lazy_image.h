// LazyImage: a remote picture loaded through the app's image pipeline while
// its node is shown, and the three states the content is built for: still
// loading, loaded, failed. The load starts when the node first appears and
// is not repeated while the node stays; a node that leaves and comes back
// loads again (the pipeline's caches make that cheap).
//
// `ImagePipeline` is the loader: it answers a request once, on the main
// loop, with the picture or the error. A pipeline made from a loader that
// hands back a `Cancellable` can be stopped: `LazyImage` stops the load of
// a node that leaves before its picture came, which ends the download. One
// made from a loader without a handle loads to the end.
//
// Built on the main loop.
//
//   Node page = LazyImage(request, pipeline, [](const LazyImageState& s) {
//     if (s.image) return ImageScrollView(*s.image);
//     return s.error ? errorPlaceholder() : ProgressView();
//   });
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "app/ui/authenticated_asset_requests.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

namespace detail {
template <class T>
struct IsFunction : std::false_type {};
template <class R, class... A>
struct IsFunction<std::function<R(A...)>> : std::true_type {};
}  // namespace detail

class ImagePipeline {
 public:
  using Done = std::function<void(Result<ui::Image>)>;
  using Load = std::function<runtime::Cancellable(const AuthenticatedRequest& request, Done done)>;

  ImagePipeline() = default;
  ImagePipeline(std::nullptr_t) {}
  // From a loader `f(request, done)` returning a `Cancellable` or nothing.
  template <class F>
    requires(!std::same_as<std::decay_t<F>, ImagePipeline> &&
             std::invocable<std::decay_t<F>&, const AuthenticatedRequest&, Done>)
  ImagePipeline(F f) {
    // An empty function or null pointer makes an empty pipeline.
    if constexpr (detail::IsFunction<std::decay_t<F>>::value || std::is_pointer_v<std::decay_t<F>>) {
      if (!f) return;
    }
    using Out = std::invoke_result_t<std::decay_t<F>&, const AuthenticatedRequest&, Done>;
    if constexpr (std::is_convertible_v<Out, runtime::Cancellable>) {
      load_ = std::move(f);
    } else {
      load_ = [f = std::move(f)](const AuthenticatedRequest& request, Done done) mutable {
        f(request, std::move(done));
        return runtime::Cancellable();
      };
    }
  }

  explicit operator bool() const { return static_cast<bool>(load_); }
  // Loads to the end: `done` runs whatever becomes of the caller.
  void operator()(const AuthenticatedRequest& request, Done done) const {
    if (load_) load_(request, std::move(done)).release();
  }
  // Loads until the handle is dropped or cancelled; a stopped load answers
  // `done` with a cancelled error, or not at all when the loader cannot
  // stop (then its answer comes as usual).
  runtime::Cancellable start(const AuthenticatedRequest& request, Done done) const {
    if (!load_) return {};
    return load_(request, std::move(done));
  }

 private:
  Load load_;
};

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
