// NavigationButton: the top bar's icon button. Every icon gets the same hit
// area (at least `buttonWidth` wide, exactly `buttonHeight` tall, padded
// sideways by 8/46 of the width) and is nudged 16/46 of the width toward the
// screen edge it stands at; the icon sits at the edge side of its frame.
//
// Builds declarative nodes on the main loop.
//
//   Node b = NavigationButton(raisedAssetIcon("zorb-compose", 17), NavigationAlignment::leading, tap);
#pragma once

#include <functional>
#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::shell::navigation {

// The screen edge a button stands at.
enum class NavigationAlignment { leading, trailing };

inline constexpr double kNavigationButtonWidth = 46;
inline constexpr double kNavigationButtonHeight = 50;
// The size callers give the icons' raise (0.07 of it).
inline constexpr double kNavigationOffsetSize = 17;

ui::Node NavigationButton(ui::Node label, NavigationAlignment alignment, std::function<void()> action,
                          double buttonHeight = kNavigationButtonHeight, double buttonWidth = kNavigationButtonWidth);

// A 24-point image asset in the label colour, moved up by 0.07 x
// `offsetSize` (not at all for 0).
ui::Node navigationAssetIcon(const std::string& asset, double offsetSize);

}  // namespace zorb::shell::navigation
