// SuggestionChip: the capsule chip of the follow-up suggestions, the model
// steering offer and the voice-mode follow-ups. A ButtonView without a
// touch-down haptic and with a medium impact on the action while the
// "hapticFeedbackGeneral" setting is on (press 0.1 s, release 0.5 s); its
// label padded by the given amounts (scaled with the text size) on a
// highlight fill (0.5 light, 0.1 dark) clipped to a continuous capsule,
// outlined by the standard stroke border, and shrunk to 95 % while pressed.
//
// Declarative node; built on the main loop.
//
//   Node chip = SuggestionChip(Text("Tell me more").font(callout), send, 7, 12, "Tell me more");
#pragma once

#include <functional>
#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::input {

// The accessibility hint every chip carries.
inline constexpr const char* kFollowUpSuggestionHint = "Follow up suggestion";

ui::Node SuggestionChip(ui::Node label, std::function<void()> action, double verticalPadding,
                        double horizontalPadding, std::string accessibilityLabel);

}  // namespace zorb::input
