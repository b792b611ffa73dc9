#include "platform/ui/declarative/timeline_view.h"

#include <memory>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::ui::nodes {

namespace {

// Owns the frames of one timeline view; kept in the component's state, so
// it goes (and the link ends) with the component. While the view cannot be
// seen it draws no frames (DisplayLink::runWhileSeen). The view looked at
// is the component's own once it has one in the window: a drawing faded
// out by an opacity around it (a glow behind a finished card), hidden or
// clipped away draws nothing though the rest of its hosting view shows.
// Until then (its first evaluation, or a view serving as another's mask,
// which is in no window) it is the hosting view.
struct FrameDriver {
  std::shared_ptr<DisplayLink> link;
  std::weak_ptr<View> watched;

  ~FrameDriver() {
    if (link) link->invalidate();
  }
  void watch(View& view) {
    if (watched.lock().get() == &view) return;
    watched = view.sharedSelf();
    link->runWhileSeen(watched);
  }
};

}  // namespace

Node TimelineView(std::function<Node(double now)> content, double framesPerSecond) {
  return TimelineView(std::move(content), framesPerSecond, {});
}

Node TimelineView(std::function<Node(double now)> content, double framesPerSecond,
                  std::function<bool(double now)> animating) {
  return Component([content = std::move(content), framesPerSecond,
                    animating = std::move(animating)](BuildContext& ctx) {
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
    if (window && d->link) {
      View* own = ctx.view();
      d->watch(own && own->window() ? *own : static_cast<View&>(ctx.hostView()));
      // Waiting out of a window and now in this one: it waits to be seen here.
      d->link->lookAgain();
    }
    const double now = window ? window->timeline().now() : 0;
    Node built = content(now);
    if (d->link && animating) {
      // At rest the frames pause; the next evaluation (an outer change)
      // asks again.
      const bool paused = !animating(now);
      if (paused != d->link->isPaused()) d->link->setPaused(paused);
    }
    return built;
  });
}

}  // namespace zorb::ui::nodes
