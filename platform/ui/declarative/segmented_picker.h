// SegmentedPicker: a picker in the segmented style: one rounded track split
// into equal segments, one per title, the selected one raised on a lighter
// pill. Tapping a segment writes its index through the binding.
//
// Declarative node; built and run on the main loop. Segments are buttons
// identified "<identifier>:<title>".
//
//   Node tabs = SegmentedPicker(tab.binding(), {"Active", "Archived"}, {.identifier = "tasksTabs"});
#pragma once

#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::ui::nodes {

struct SegmentedPickerOptions {
  std::string identifier = "segmentedPicker";
  double height = 32;
};

// `selection` is an index into `titles`; out of range raises no segment.
Node SegmentedPicker(Binding<int> selection, std::vector<std::string> titles, SegmentedPickerOptions options = {});

}  // namespace zorb::ui::nodes
