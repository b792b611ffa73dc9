// CardSegmentedControl: a few named views of a card's data as titles in one
// horizontally scrolling row; the selected title sits on an accent capsule
// that slides to the next one chosen. A tap on title i writes i into the
// caller's binding inside a spring (response 0.3 s); that is the control's
// only output. An index outside the titles selects none.
//
// The row is inset 14 above and below and 16 at the sides; titles are 12
// apart, the selected one gets 12 more on each side, every title 6 above
// and below (all scaled with the text size). While the row is narrower than
// the card it sits where `alignment` says; wider, it scrolls.
//
// Declarative node; built and run on the main loop.
//
//   Node tabs = CardSegmentedControl(selected.binding(), {"Overview", "Stats"}, ui::Alignment::leading());
#pragma once

#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::cards {

inline constexpr double kSegmentSpacing = 12;
inline constexpr double kSegmentSelectedPadding = 12;
inline constexpr double kSegmentVerticalPadding = 6;

// The accent colour of the card controls.
ui::Color cardAccentColor();

ui::Node CardSegmentedControl(ui::Binding<int> selectedIndex, std::vector<std::string> selections,
                              ui::Alignment alignment);

}  // namespace zorb::cards
