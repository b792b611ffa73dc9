// LayoutDirection: whether leading means left (left-to-right scripts) or
// right (right-to-left scripts).
#pragma once

namespace zorb::ui {

enum class LayoutDirection { leftToRight, rightToLeft };

}  // namespace zorb::ui
