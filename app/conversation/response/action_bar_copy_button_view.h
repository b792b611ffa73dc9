// CopyButtonView: the copy icon of a reply's action bar. A tap records
// "chat_copy_pressed", plays the success haptic, runs the copy action it was
// given and shows a checkmark ("Copied") for two seconds. Every tap
// schedules its own reset; a later tap does not postpone an earlier one.
//
// Declarative node; main loop. Needs ReplyServices in the environment.
//
//   Node copy = CopyButtonView([=] { copyReplyToPasteboard(board, text); });
#pragma once

#include <functional>

#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

ui::Node CopyButtonView(std::function<void()> copyToClipboard);

}  // namespace zorb::conversation::reply
