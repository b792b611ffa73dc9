// MenuPicker: a picker in the menu style: a button that shows the selected
// row's title; a tap lists every row in a popover, the selected one with a
// checkmark, and choosing a row writes it through the binding and closes the
// list. The label is for accessibility only, as the menu style shows the
// selection instead; the indicator option adds a chevron after it. While
// disabled the button takes no taps.
//
// Declarative node; built and run on the main loop. Buttons carry the
// identifiers of the options (the button's and one per row); the
// checkmark is "menuPickerCheck".
//
//   Node speed = MenuPicker("Speed", speedIndex.binding(), {"1x", "1.5x", "2x"}, {.identifier = "speedMenu"});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/font.h"
#include "platform/ui/declarative/node.h"

namespace zorb::ui::nodes {

struct MenuPickerOptions {
  // The button's font; the environment's when absent.
  std::optional<Font> font;
  std::optional<Color> color;
  // Width of the listed rows.
  double listWidth = 160;
  bool enabled = true;
  // Shows the up-and-down chevron after the title, as a picker in a form
  // does: the row reads as a choice, and the button keeps a place to tap
  // while no row is selected (the title is then empty).
  bool indicator = false;
  std::string identifier = "menuPicker";
  // Rows are `rowIdentifier:<title>`; `identifier` when empty.
  std::string rowIdentifier;
};

// `selection` is an index into `rows`; an out-of-range value shows no title
// and checks no row.
Node MenuPicker(std::string label, Binding<int> selection, std::vector<std::string> rows,
                MenuPickerOptions options = {});

}  // namespace zorb::ui::nodes
