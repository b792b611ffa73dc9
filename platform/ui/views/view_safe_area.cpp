#include "platform/ui/views/view_safe_area.h"

#include <algorithm>

#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

View& ViewSafeArea::self() { return static_cast<View&>(*this); }
const View& ViewSafeArea::self() const { return static_cast<const View&>(*this); }

EdgeInsets ViewSafeArea::safeAreaInsets() const {
  const View& me = self();
  if (me.isWindow()) return static_cast<const Window&>(me).windowSafeAreaInsets() + additionalSafeAreaInsets();
  if (!me.superview()) return additionalSafeAreaInsets();
  return safeAreaFromParent(me.superview()->safeAreaInsets());
}

// The part of the superview's unsafe edges that this view covers, plus the
// insets its controller adds.
EdgeInsets ViewSafeArea::safeAreaFromParent(const EdgeInsets& parentInsets) const {
  const View& me = self();
  const View* parent = me.superview();
  if (me.isWindow() || !parent) return safeAreaInsets();
  // Inside a parent with no unsafe edges nothing is unsafe.
  if (parentInsets == EdgeInsets{}) return additionalSafeAreaInsets();
  Rect parentSafe = parent->bounds().inset(parentInsets);
  const Rect& b = me.bounds();
  EdgeInsets base;
  if (me.transform().isIdentity()) {
    // Both rectangles are in the superview's bounds coordinates.
    Rect f = me.frame();
    base = {std::max(0.0, parentSafe.minY() - f.minY()), std::max(0.0, parentSafe.minX() - f.minX()),
            std::max(0.0, f.maxY() - parentSafe.maxY()), std::max(0.0, f.maxX() - parentSafe.maxX())};
  } else {
    Rect r = me.convertFrom(parentSafe, parent);
    base = {std::max(0.0, r.minY() - b.minY()), std::max(0.0, r.minX() - b.minX()),
            std::max(0.0, b.maxY() - r.maxY()), std::max(0.0, b.maxX() - r.maxX())};
  }
  // Only the parent's unsafe edges reach into the view: one lying beyond
  // an edge that has no inset (a page beside the visible one in a pager)
  // is not unsafe there, however far from the parent's bounds it lies.
  if (parentInsets.top <= 0) base.top = 0;
  if (parentInsets.left <= 0) base.left = 0;
  if (parentInsets.bottom <= 0) base.bottom = 0;
  if (parentInsets.right <= 0) base.right = 0;
  base.top = std::min(base.top, b.height());
  base.bottom = std::min(base.bottom, b.height());
  base.left = std::min(base.left, b.width());
  base.right = std::min(base.right, b.width());
  return base + additionalSafeAreaInsets();
}

void ViewSafeArea::setAdditionalSafeAreaInsets(const EdgeInsets& e) {
  if (e == additionalSafeAreaInsets()) return;
  if (e == EdgeInsets{}) {
    additionalSafeAreaInsets_.reset();
  } else if (additionalSafeAreaInsets_) {
    *additionalSafeAreaInsets_ = e;
  } else {
    additionalSafeAreaInsets_ = std::make_unique<EdgeInsets>(e);
  }
  self().setNeedsLayout();
}

bool ViewSafeArea::noteSeen(const EdgeInsets& now) {
  if (now == lastSafeArea_) return false;
  lastSafeArea_ = now;
  return true;
}

}  // namespace zorb::ui
