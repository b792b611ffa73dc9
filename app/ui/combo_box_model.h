// ComboBoxModel and ComboBoxItemModel: the selection logic of the combo box
// card. The finger slides over the rows; the row under it is active, the row
// under it at release is triggered once; a mainly vertical drag in a card
// that scrolls becomes a scroll and selects nothing. The card shrinks while
// the finger is outside it (to 0.9 at 200 points out).
//
// Lives on the main loop. The card owns one ComboBoxModel shared by its
// rows; each row owns its ComboBoxItemModel. Points are in the card's own
// coordinate space.
//
//   model.dragChanged({40, 12}, /*scrollable=*/false);
//   auto state = row.resolveState(model.dragPoint.value(), model.isScrolling.value());
#pragma once

#include <optional>

#include "platform/runtime/current_value_subject.h"
#include "platform/ui/core/point.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/core/size.h"

namespace zorb::appui {

enum class ComboBoxItemState { idle, active, triggered, hovering };

class ComboBoxModel {
 public:
  // Published: rows redraw when these change.
  runtime::CurrentValueSubject<std::optional<ui::Point>> dragPoint{std::nullopt};
  runtime::CurrentValueSubject<bool> isScrolling{false};
  std::optional<ui::Point> initialDragLocation;
  bool isDragScrolling = false;

  // Whether a card with rows of `contentHeight` scrolls (strictly taller
  // than `maxHeight`; never without a maximum).
  static bool isScrollable(std::optional<double> maxHeight, double contentHeight) {
    return maxHeight && *maxHeight < contentHeight;
  }

  // The drag moved to `location`. The scroll decision is measured from the
  // start of the drag and is final until it ends.
  void dragChanged(ui::Point location, bool scrollable);
  void dragEnded();

  // The card's scale for a finger at `point` (nil: released) over a card of
  // `cardSize`: 1 inside, down to 0.9 at 200 points outside.
  static double scale(std::optional<ui::Point> point, std::optional<ui::Size> cardSize);
};

class ComboBoxItemModel {
 public:
  std::optional<ui::Rect> frame;
  bool previousWasActive = false;

  // The row's state for the card's drag point and scrolling flag; a row that
  // was active when the finger lifts reports `triggered` exactly once.
  ComboBoxItemState resolveState(std::optional<ui::Point> point, bool scrolling);
};

}  // namespace zorb::appui
