#include "platform/ui/declarative/timeline_view.h"

#include <memory>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::ui::nodes {

namespace {

// Owns the frames of one timeline view; kept in the component's state, so
// it goes (and the link ends) with the component.
struct FrameDriver {
  std::shared_ptr<DisplayLink> link;
  ~FrameDriver() {
    if (link) link->invalidate();
  }
};

}  // namespace

Node TimelineView(std::function<Node(double now)> content, double framesPerSecond) {
  return Component([content = std::move(content), framesPerSecond](BuildContext& ctx) {
    auto frame = ctx.state<long>(0);
    auto driver = ctx.state<std::shared_ptr<FrameDriver>>(std::make_shared<FrameDriver>());
    Window* window = ctx.window();
    const auto& d = driver.get();
    if (window && !d->link) {
      d->link = DisplayLink::make<FrameDriver>(
          window->timeline(), std::weak_ptr<FrameDriver>(d),
          [frame](FrameDriver&, double) { frame.set(frame.get() + 1); }, framesPerSecond);
      d->link->start();
    }
    return content(window ? window->timeline().now() : 0);
  });
}

}  // namespace zorb::ui::nodes
