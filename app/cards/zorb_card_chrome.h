// The frame and inner rhythm every answer card shares:
//  - ZorbCardInset pads its stacked content per axis (14 vertical when the
//    edge set holds top or bottom, 16 horizontal when it holds leading or
//    trailing; children 12 apart);
//  - ZorbCardContent is the card itself: a full-width panel over the
//    highlight background, clipped to a rounded rectangle of radius 16 with
//    the card border on top, kept 14/16 from its surroundings;
//  - ZorbCardSection puts a faded subheadline title above one block, and
//    ZorbCardSections stacks blocks 30 apart;
//  - ZorbCardStrokeBorder strokes a shape's border inside its outline in
//    the colour, opacity and width of the appearance in force.
// Paddings and spacings are given at the default text size and scale with
// the user's text size (body style); radii, widths and opacities do not.
//
// Declarative nodes; built on the main loop; no state.
//
//   Node card = ZorbCardContent({ZorbCardInset(Edge::all, {Text("Title")})});
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::cards {

// Metrics at the default text size.
inline constexpr double kCardVerticalPadding = 14;
inline constexpr double kCardHorizontalPadding = 16;
inline constexpr double kCardVerticalSpacing = 12;
inline constexpr double kCardSectionsSpacing = 30;
inline constexpr double kCardCornerRadius = 16;

struct CardBorderLook {
  std::uint32_t darkColor = 0xFFFFFF;
  double darkOpacity = 0.05;
  double darkLineWidth = 2;
  std::uint32_t lightColor = 0x000000;
  double lightOpacity = 0.1;
  double lightLineWidth = 0.75;
};

ui::ShapeSpec cardShape();

ui::Node ZorbCardInset(ui::EdgeSet edges, std::vector<ui::Node> content);
ui::Node ZorbCardContent(std::vector<ui::Node> content);
ui::Node ZorbCardSection(std::string title, ui::Node content);
ui::Node ZorbCardSections(std::vector<ui::Node> content);
// The border of `shape` alone, drawn inside it; place it as an overlay.
ui::Node ZorbCardStrokeBorder(ui::ShapeSpec shape, CardBorderLook look = {});

}  // namespace zorb::cards
