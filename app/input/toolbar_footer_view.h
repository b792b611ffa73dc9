// The small views around the input bars:
//  - ToolbarFooterView: the one-line terms notice under the bar, shown only
//    to anonymous users in an empty conversation; it never wraps (it shrinks
//    to 30% before truncating) and its text size stops at "large".
//  - DisclaimerView: the sheet that asks for the microphone before the first
//    voice conversation; Continue runs the presenter's action, then closes.
//
// Built on the main loop.
//
//   Node footer = ToolbarFooterView(CredentialsKind::authless, /*isConversationEmpty=*/true);
#pragma once

#include <functional>

#include "app/input/input_bar_layout.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

// Whether the footer shows: anonymous credentials in an empty conversation.
constexpr bool footerVisible(CredentialsKind credentials, bool isConversationEmpty) {
  return credentials == CredentialsKind::authless && isConversationEmpty;
}

ui::Node ToolbarFooterView(CredentialsKind credentials, bool isConversationEmpty);

ui::Node DisclaimerView(std::function<void()> continuePressed, std::function<void()> dismiss, double outerSpacing = 28,
                        double innerSpacing = 12);

}  // namespace zorb::input
