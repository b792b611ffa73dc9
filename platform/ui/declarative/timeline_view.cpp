#include "platform/ui/declarative/timeline_view.h"

#include <memory>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::ui::nodes {

namespace {

// Whether any of `view` can be seen in its window: it and its ancestors
// shown, and its bounds inside the window and every clipping ancestor.
bool shownInWindow(const View& view) {
  Window* window = view.window();
  if (!window) return false;
  Rect shown = view.convert(view.bounds(), window);
  for (const View* v = &view; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() <= 0) return false;
    if (v->clipsToBounds() || v == window) shown = shown.intersection(v->convert(v->bounds(), window));
    if (shown.width() <= 0 || shown.height() <= 0) return false;
  }
  return shown.width() > 0 && shown.height() > 0;
}

// Owns the frames of one timeline view; kept in the component's state, so
// it goes (and the link ends) with the component. While the view cannot be
// seen it draws no frames: the link pauses, and each layout of its window
// (which comes with anything that could bring the view into sight) looks
// again.
struct FrameDriver : std::enable_shared_from_this<FrameDriver> {
  std::shared_ptr<DisplayLink> link;
  // The hosting view the frames are drawn in; none known: always drawn.
  std::weak_ptr<View> host;
  ObserverToken waitingForSight;
  const Window* waitingIn = nullptr;

  ~FrameDriver() {
    if (link) link->invalidate();
  }
  // Whether this frame is drawn; pauses the link when nothing shows it.
  bool frame() {
    auto view = host.lock();
    if (!view || shownInWindow(*view)) return true;
    pauseUntilShown(view->window());
    return false;
  }
  void pauseUntilShown(Window* window) {
    link->setPaused(true);
    waitingIn = window;
    if (!window) {
      waitingForSight = ObserverToken();
      return;
    }
    waitingForSight = window->observeLayoutPasses([weak = weak_from_this()] {
      auto self = weak.lock();
      auto view = self ? self->host.lock() : nullptr;
      if (!view || !shownInWindow(*view)) return;
      self->link->setPaused(false);
      self->waitingIn = nullptr;
      self->waitingForSight = ObserverToken();
    });
  }
};

std::weak_ptr<View> weakView(HostingView& view) {
  return std::static_pointer_cast<View>(view.weak_from_this().lock());
}

}  // namespace

Node TimelineView(std::function<Node(double now)> content, double framesPerSecond) {
  return Component([content = std::move(content), framesPerSecond](BuildContext& ctx) {
    auto frame = ctx.state<long>(0);
    auto driver = ctx.state<std::shared_ptr<FrameDriver>>(std::make_shared<FrameDriver>());
    Window* window = ctx.window();
    const auto& d = driver.get();
    if (window && !d->link) {
      d->host = weakView(ctx.hostView());
      d->link = DisplayLink::make<FrameDriver>(
          window->timeline(), std::weak_ptr<FrameDriver>(d),
          [frame](FrameDriver& driver, double) {
            if (driver.frame()) frame.set(frame.get() + 1);
          },
          framesPerSecond);
      d->link->start();
    } else if (window && d->link && d->link->isPaused() && d->waitingIn != window) {
      // Paused out of a window and now in this one: it waits to be seen here.
      d->pauseUntilShown(window);
    }
    return content(window ? window->timeline().now() : 0);
  });
}

}  // namespace zorb::ui::nodes
