#include "app/ui/lazy_image.h"

#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;

void loadAuthenticatedImage(const AuthenticatedAssetRequests& requests, std::string_view text,
                            const ImagePipeline& pipeline, std::function<void(std::optional<ui::Image>)> done) {
  auto request = requests.makeAuthenticatedImageRequest(text);
  if (!request || !pipeline) {
    done(std::nullopt);
    return;
  }
  pipeline(*request, [done = std::move(done)](Result<ui::Image> image) {
    done(image ? std::optional<ui::Image>(std::move(*image)) : std::nullopt);
  });
}

ui::Node LazyImage(AuthenticatedRequest request, ImagePipeline pipeline,
                   std::function<ui::Node(const LazyImageState&)> content) {
  return Component([request = std::move(request), pipeline = std::move(pipeline),
                    content = std::move(content)](ui::BuildContext& ctx) {
    auto state = ctx.state<LazyImageState>({});
    // Shared with the load: a node that leaves drops the late answer.
    auto alive = ctx.state<std::shared_ptr<bool>>(std::make_shared<bool>(true)).get();
    return content(state.get())
        .task(
            [request, pipeline, state, alive] {
              if (!pipeline) {
                state.set({std::nullopt, Error("image", "no image pipeline")});
                return;
              }
              std::weak_ptr<bool> weak = alive;
              pipeline(request, [state, weak](Result<ui::Image> result) {
                if (auto a = weak.lock(); !a || !*a) return;
                if (result.ok()) {
                  state.set({result.value(), std::nullopt});
                } else {
                  state.set({std::nullopt, result.error()});
                }
              });
            },
            [alive] { *alive = false; });
  });
}

}  // namespace zorb::appui
