#include "platform/ui/declarative/timeline_view.h"

#include <utility>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/visual_effect_view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui::nodes {

namespace {

// Whether the drawing of `v` and all it draws lies plainly, as laid out:
// shown, opaque as a whole, not masked, blurred, grouped, blended or turned.
bool drawsPlainly(const View& v) {
  if (v.isHidden() || v.alpha() < 1 || v.layer().mask || !v.layer().drawingTransform.isIdentity()) return false;
  const AffineTransform& t = v.transform();
  if (t.b != 0 || t.c != 0 || t.a < 0 || t.d < 0) return false;
  if (auto* node = dynamic_cast<const NodeView*>(&v)) {
    return node->blurRadius <= 0 && node->hueRotation == 0 && !node->drawingGroup &&
           node->blendMode == BlendMode::normal;
  }
  return true;
}

// Whether `v`, or a view a few levels inside it that its ancestors up to
// `v` draw plainly, fills the whole of `window` with an opaque colour and
// square corners: what is drawn before it in the window cannot show.
bool coversWindow(const View& v, const Window& window, int depth) {
  if (!drawsPlainly(v) || dynamic_cast<const VisualEffectView*>(&v)) return false;
  const std::optional<Color> fill = v.backgroundColor();
  const bool opaque = fill && v.layer().cornerRadius <= 0 && fill->resolved(v.traitCollection()).alpha() >= 1;
  // Where it lies in the window matters only to an opaque fill or a clip
  // (most views have neither: they are not placed in the window at all).
  bool spans = false;
  if (opaque || v.clipsToBounds()) {
    const Rect wb = window.bounds();
    const Rect inWindow = window.convertFrom(v.bounds(), &v);
    spans = inWindow.minX() <= wb.minX() && inWindow.minY() <= wb.minY() && inWindow.maxX() >= wb.maxX() &&
            inWindow.maxY() >= wb.maxY();
  }
  if (spans && opaque) return true;
  // A clip narrower than the window holds its subviews narrower too.
  if (depth == 0 || (v.clipsToBounds() && !spans)) return false;
  for (const auto& s : v.subviews()) {
    if (coversWindow(*s, window, depth - 1)) return true;
  }
  return false;
}

}  // namespace

bool liesUnderACover(const View& v) {
  const Window* window = v.window();
  if (!window) return false;
  for (const View* a = &v; a && a != window; a = a->superview()) {
    const View* parent = a->superview();
    if (!parent) break;
    // The subviews drawn after it: of a higher z position, or of its own
    // and placed after it (the drawing order, without making it).
    const double z = a->layer().zPosition;
    bool after = false;
    for (const auto& s : parent->subviews()) {
      if (s.get() == a) {
        after = true;
        continue;
      }
      // Read through a const view: the layer's other accessor is for
      // changing it, and would tell of a change of the view's drawing.
      const double sz = std::as_const(*s).layer().zPosition;
      if ((sz > z || (sz == z && after)) && coversWindow(*s, *window, 4)) return true;
    }
  }
  return false;
}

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
    link->runWhileSeen(watched, liesUnderACover);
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
