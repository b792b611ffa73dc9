// ScrollMaskView: content faded out towards the bottom: fully visible at
// the top, fading over `gradientHeight`, hidden over a bottom band. The band
// is `bottomOffset` plus the window's bottom safe-area inset, or, when the
// keyboard tracker reports an extra bottom inset, `bottomOffset` alone (plus
// that inset when `adjustForKeyboard` and the keyboard is shown). Both
// lengths scale with the user's text size.
//
// The values come from the app-wide window model and the keyboard tracker
// (ScrollMaskSources, an environment object; without it the states keep
// their initial values).
//
// Built on the main loop.
//
//   Node list = ScrollMaskView(false, 54, 32, [=] { return conversations; });
#pragma once

#include <functional>
#include <optional>

#include "platform/runtime/publisher.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct ScrollMaskSources {
  // The window model's safe-area insets (absent counts as zero).
  std::optional<runtime::Publisher<std::optional<ui::EdgeInsets>>> safeAreaInsets;
  // The keyboard tracker, when one exists.
  std::optional<runtime::Publisher<bool>> keyboardPresentedByOtherKeyboard;
  std::optional<runtime::Publisher<bool>> keyboardPresentedByObservedKeyboard;
  std::optional<runtime::Publisher<double>> keyboardAdditionalBottomInset;
};

// The height of the hidden bottom band.
double scrollMaskBandHeight(bool adjustForKeyboard, double bottomOffset, double safeAreaBottom,
                            bool keyboardPresented, double keyboardAdditionalBottomInset);

ui::Node ScrollMaskView(bool adjustForKeyboard, double bottomOffset, double gradientHeight,
                        std::function<ui::Node()> content);

}  // namespace zorb::appui
