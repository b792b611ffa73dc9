// WheelPicker: a picker in the wheel style: a column of rows with the
// selected one in the middle under a faint band, the two rows on each side
// fading away (or, with `fillsHeight`, as many as the height it is given
// holds, fading to the same faintness at its edges, as a platform wheel
// fills its frame). A vertical drag turns the wheel by whole rows (one per row
// height dragged, up for later rows); a tap on a visible row selects it.
// The selection goes through a binding; the label is for accessibility
// only, as the wheel style shows none.
//
// Declarative node; built and run on the main loop.
//
//   Node years = WheelPicker("Birth year", selectedIndex.binding(), yearTitles);
#pragma once

#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::ui::nodes {

struct WheelPickerOptions {
  double rowHeight = 32;
  // Rows shown on each side of the selection.
  int visibleNeighbours = 2;
  // Takes the height offered and shows more rows on each side when it
  // holds more than `visibleNeighbours` of them.
  bool fillsHeight = false;
};

// `selection` is an index into `rows`; out-of-range values show as the
// nearest row, and turning clamps at both ends.
Node WheelPicker(std::string label, Binding<int> selection, std::vector<std::string> rows,
                 WheelPickerOptions options = {});

// The selection after turning by `rows` rows from `selection` among `count`.
int turnedWheelSelection(int selection, int rows, int count);

}  // namespace zorb::ui::nodes
