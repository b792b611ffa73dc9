// Metrics: the default measures of the declarative layer, written down once
// so that layout computed from them is the same everywhere.
//
// Constants; any thread.
#pragma once

namespace zorb::ui::metrics {

// Gap between neighbouring children of a stack that sets no spacing.
inline constexpr double kStackSpacing = 8;
// Inset of padding() without a length, on each chosen edge.
inline constexpr double kPadding = 16;
// Smallest length of a spacer in a stack when it sets none.
inline constexpr double kSpacerMinLength = 8;
// What shapes, colours and readers answer to an unspecified proposal.
inline constexpr double kUnspecifiedFlexibleLength = 10;
// Thickness of a divider in points (a hairline at 3x is 1/3 pt; one point
// keeps it visible in renders).
inline constexpr double kDividerThickness = 1;
// Toggle switch track.
inline constexpr double kToggleWidth = 51;
inline constexpr double kToggleHeight = 31;
// Circular progress indicator and linear progress bar.
inline constexpr double kProgressCircleSize = 20;
inline constexpr double kProgressBarHeight = 4;
// Height of a text field beyond its text line.
inline constexpr double kTextFieldVerticalInset = 0;
// Default animation: a spring with response 0.55 s and damping fraction 1.
inline constexpr double kDefaultAnimationResponse = 0.55;

}  // namespace zorb::ui::metrics
