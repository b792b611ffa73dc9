// DividedVStack and BulletedHStack: stacks that put a separator between
// neighbouring children, never after the last one. The vertical stack draws
// the standard divider, inset from its edges; the horizontal one centres a
// round bullet in a gap of exactly `spacing`.
//
// Build declarative nodes; used on the main loop.
//
//   DividedVStack({.leadingMargin = 16, .trailingMargin = 0, .dividerOpacity = 1}, previews);
//   BulletedHStack({.spacing = 12, .bulletLength = 3, .bulletColor = grey}, {source, date});
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct DividedVStackLayout {
  double leadingMargin = 0;
  double trailingMargin = 0;
  double dividerOpacity = 1;
};

struct BulletedHStackLayout {
  double spacing = 8;
  double bulletLength = 3;
  ui::Color bulletColor = ui::Color::gray(0.5);
};

ui::Node DividedVStack(const DividedVStackLayout& layout, std::vector<ui::Node> children);
ui::Node BulletedHStack(const BulletedHStackLayout& layout, std::vector<ui::Node> children);

}  // namespace zorb::appui
