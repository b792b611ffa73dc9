/*
 * Runs image requests through a pipeline, either once with a callback or tied to the time a node
 * is shown. In LazyImage the first task function starts the load and writes the answer to the
 * node's state, from which the content is built; the second stops the load. Both work on one
 * shared slot, whose generation number decides whether an answer still counts.
 */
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

namespace {

// The load of one shown node: `generation` tells a late answer of an earlier
// appearance from the current one.
struct LazyLoad {
  int generation = 0;
  runtime::Cancellable load;
};

}  // namespace

ui::Node LazyImage(AuthenticatedRequest request, ImagePipeline pipeline,
                   std::function<ui::Node(const LazyImageState&)> content) {
  return Component([request = std::move(request), pipeline = std::move(pipeline),
                    content = std::move(content)](ui::BuildContext& ctx) {
    auto state = ctx.state<LazyImageState>({});
    // Shared with the load: a node that leaves stops it and drops a late answer.
    auto slot = ctx.state<std::shared_ptr<LazyLoad>>(std::make_shared<LazyLoad>()).get();
    return content(state.get())
        .task(
            [request, pipeline, state, slot] {
              if (!pipeline) {
                state.set({std::nullopt, Error("image", "no image pipeline")});
                return;
              }
              // The first appearance takes 1, leaving makes it 2 and coming back takes 3, so a
              // late answer to load 1 no longer matches.
              const int generation = ++slot->generation;
              // The slot holds the load's handle, so a strong pointer in the callback could keep
              // the two alive through each other.
              std::weak_ptr<LazyLoad> weak = slot;
              slot->load = pipeline.start(request, [state, weak, generation](Result<ui::Image> result) {
                auto s = weak.lock();
                if (!s || s->generation != generation) return;
                s->load.release();
                if (result.ok()) {
                  state.set({result.value(), std::nullopt});
                } else {
                  state.set({std::nullopt, result.error()});
                }
              });
            },
            [slot] {
              // Raised before the cancel, since a stopped load may answer with a cancelled error
              // that would otherwise be stored as a failure.
              ++slot->generation;
              slot->load.cancel();
            });
  });
}

}  // namespace zorb::appui
