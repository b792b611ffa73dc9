/*
 * Turns a drag into a published point and scrolling flag, and these into a card scale and row
 * states; the empty point sent at release is what lets the active row trigger.
 */
#include "app/ui/combo_box_model.h"

#include <algorithm>
#include <cmath>

namespace zorb::appui {

void ComboBoxModel::dragChanged(ui::Point location, bool scrollable) {
  if (!initialDragLocation) initialDragLocation = location;
  const double dy = std::abs(location.y - initialDragLocation->y);
  const double dx = std::abs(location.x - initialDragLocation->x);
  // With dy at 12, a dx of 7 gives 10.5 and starts a scroll, while a dx of 9 gives 13.5 and keeps
  // selecting.
  if (dy > 10 && dx * 1.5 < dy && scrollable) {
    isDragScrolling = true;
    if (!isScrolling.value()) isScrolling.send(true);
  }
  if (isDragScrolling) return;
  dragPoint.send(location);
}

void ComboBoxModel::dragEnded() {
  initialDragLocation.reset();
  isDragScrolling = false;
  isScrolling.send(false);
  dragPoint.send(std::nullopt);
}

double ComboBoxModel::scale(std::optional<ui::Point> point, std::optional<ui::Size> cardSize) {
  if (!point || !cardSize) return 1;
  const double w = cardSize->width, h = cardSize->height;
  const double ox = point->x >= w ? point->x - w : point->x < 0 ? -point->x : 0;
  const double oy = point->y >= h ? point->y - h : point->y < 0 ? -point->y : 0;
  const double d = std::max(ox, oy);
  if (d <= 0) return 1;
  // At 100 points out this is 1 - 0.1 * 0.5 = 0.95.
  return 1 + (0.9 - 1) * std::min(d / 200, 1.0);
}

ComboBoxItemState ComboBoxItemModel::resolveState(std::optional<ui::Point> point, bool scrolling) {
  if (scrolling) {
    // Forgetting the active row here keeps the release after a scroll from triggering it.
    previousWasActive = false;
    return ComboBoxItemState::idle;
  }
  if (!frame) return ComboBoxItemState::idle;
  if (!point) {
    if (previousWasActive) {
      previousWasActive = false;
      return ComboBoxItemState::triggered;
    }
    return ComboBoxItemState::idle;
  }
  if (frame->contains(*point)) {
    previousWasActive = true;
    return ComboBoxItemState::active;
  }
  previousWasActive = false;
  return ComboBoxItemState::idle;
}

}  // namespace zorb::appui
