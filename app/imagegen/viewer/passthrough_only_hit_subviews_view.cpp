#include "app/imagegen/viewer/passthrough_only_hit_subviews_view.h"

#include <algorithm>

#include "app/imagegen/library/circle_icon_button.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::imagegen {

namespace {

// Whether a single tap on `hit` does something: an enabled control, or a
// view with a one-tap recognizer, `hit` or a view around it below `top`.
bool takesTap(const ui::View* hit, const ui::View* top) {
  for (const ui::View* v = hit; v && v != top; v = v->superview()) {
    if (auto* control = dynamic_cast<const ui::Control*>(v); control && control->isEnabled()) return true;
    for (const auto& g : v->gestureRecognizers()) {
      auto* tap = dynamic_cast<const ui::TapGestureRecognizer*>(g.get());
      if (tap && tap->isEnabled && tap->numberOfTapsRequired == 1) return true;
    }
  }
  return false;
}

}  // namespace

ui::View* PassthroughOnlyHitSubviewsView::hitTest(ui::Point p) {
  for (const auto& subview : subviews()) {
    const ui::Point q = subview->convertFrom(p, this);
    if (!subview->bounds().contains(q)) continue;
    // The clear margin around a large button's disc shows what lies
    // beneath: a tap there on a control beneath (the viewer's actions
    // scrolled up under the button) is that control's.
    auto* large = dynamic_cast<LargeCircleIconButton*>(subview.get());
    if (large && !large->discContains(q) && tapTakenBeneath(p)) return nullptr;
    return View::hitTest(p);
  }
  return nullptr;
}

bool PassthroughOnlyHitSubviewsView::tapTakenBeneath(ui::Point p) const {
  const ui::View* parent = superview();
  if (!parent) return false;
  const std::vector<ui::View*> order = parent->subviewsInDrawingOrder();
  auto self = std::find(order.begin(), order.end(), this);
  // Those drawn before this container, the frontmost first, as a touch
  // passed through would meet them.
  for (auto it = std::make_reverse_iterator(self); it != order.rend(); ++it) {
    if (ui::View* hit = (*it)->hitTest((*it)->convertFrom(p, this))) return takesTap(hit, parent);
  }
  return false;
}

}  // namespace zorb::imagegen
