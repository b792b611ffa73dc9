/*
 * Computes a guide's rectangle in its owning view's coordinates, afresh on each call from the
 * view's current state; free guides and guides without an owner return the stored solvedFrame_
 * instead. Constraint changes are passed on to the owning view, and do nothing without one.
 */
#include "platform/ui/views/layout_guide.h"

#include <algorithm>

#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

Rect LayoutGuide::layoutFrame() const {
  if (!owningView_) return solvedFrame_;
  const Rect& b = owningView_->bounds();
  switch (kind_) {
    case Kind::free:
      return solvedFrame_;
    case Kind::safeArea:
      return b.inset(owningView_->safeAreaInsets());
    case Kind::margins: {
      EdgeInsets m = owningView_->layoutMargins();
      if (owningView_->insetsLayoutMarginsFromSafeArea()) m = m + owningView_->safeAreaInsets();
      return b.inset(m);
    }
    case Kind::keyboard: {
      // From the keyboard's top (or the safe area's bottom when it is
      // hidden) down to the view's bottom.
      double top = b.maxY() - owningView_->safeAreaInsets().bottom;
      if (Window* w = owningView_->window()) {
        Rect kb = w->keyboardFrame();
        if (!kb.isEmpty()) {
          Rect local = owningView_->convertFrom(kb, nullptr);
          // The keyboard can only raise the top: with bounds 800 high, a bottom inset of 34 and a
          // keyboard at 500, min(766, 500) gives a guide 300 high.
          top = std::min(top, local.minY());
        }
      }
      // Keeps the height between zero and the view's own when the keyboard starts above the view.
      top = std::clamp(top, b.minY(), b.maxY());
      return {b.minX(), top, b.width(), b.maxY() - top};
    }
    case Kind::scrollContent: {
      auto* sv = dynamic_cast<ScrollView*>(owningView_);
      // An owner that is not a ScrollView gives an empty rectangle.
      Size s = sv ? sv->contentSize() : Size{};
      return {0, 0, s.width, s.height};
    }
    case Kind::scrollFrame:
      return b;
  }
  return solvedFrame_;
}

void LayoutGuide::constraintActivated(const std::shared_ptr<LayoutConstraint>& c) {
  if (owningView_) owningView_->constraintActivated(c);
}

void LayoutGuide::constraintDeactivated(const std::shared_ptr<LayoutConstraint>& c) {
  if (owningView_) owningView_->constraintDeactivated(c);
}

}  // namespace zorb::ui
