#include "platform/ui/views/view_layout_requests.h"

#include "platform/ui/views/view.h"

namespace zorb::ui {

void ViewLayoutRequests::setNeedsLayout() {
  needsLayout_ = true;
  noteSubtreeChange();
}

void ViewLayoutRequests::noteSubtreeChange() {
  // The ancestors are looked at even when this view is marked: a marked
  // view may just have been added under unmarked ones.
  changedBelow_ = true;
  for (View* v = static_cast<View&>(*this).superview(); v && !v->changedBelow_; v = v->superview()) {
    v->changedBelow_ = true;
  }
}

}  // namespace zorb::ui
