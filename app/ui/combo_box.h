// ComboBox, ComboBoxItem and ComboBoxTrigger: the floating selection card.
// A finger put anywhere on the card and slid over its rows makes the row
// under it active; lifting it over a row triggers that row once (a tap is a
// drag of length zero). Outside the card the card shrinks, to 0.9 at 200
// points out, and springs back on release. When the rows are taller than
// `maxHeight` the card scrolls, and a mainly vertical drag is a scroll that
// selects nothing. The selection rules live in ComboBoxModel and
// ComboBoxItemModel; rows find the card's model in the environment and
// measure themselves in the card's coordinate space "ComboBox".
//
// Declarative nodes; built and run on the main loop. The card's model lives
// as long as the card, each row's as long as the row.
//
//   Node picker = ComboBox({.scaleAnchor = UnitPoint::bottomLeading(), .spacing = 0, .maxHeight = 400,
//                           .scrollPadding = 8},
//                          {ComboBoxTrigger([&] { select(model); }, [](ComboBoxItemState s) { return row(s); })});
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "app/ui/combo_box_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct ComboBoxOptions {
  // Where the shrink goes towards; the centre when absent.
  std::optional<ui::UnitPoint> scaleAnchor;
  double spacing = 0;
  // The card scrolls when its rows are taller; never when absent.
  std::optional<double> maxHeight;
  double scrollPadding = 0;
};

inline constexpr const char* kComboBoxCoordinateSpace = "ComboBox";

ui::Node ComboBox(ComboBoxOptions options, std::vector<ui::Node> content);

// A row drawn for its state; needs an enclosing card.
ui::Node ComboBoxItem(std::function<ui::Node(ComboBoxItemState)> content);

// A row with an action: `action` runs once each time the row is triggered.
// A pointer hovering over it shows the `hovering` label, whatever the drag.
ui::Node ComboBoxTrigger(std::function<void()> action, std::function<ui::Node(ComboBoxItemState)> label);

}  // namespace zorb::appui
