// The views that recover a reply that did not complete.
//
//  - BigRetryButton: a blue "Retry" button; records "chat_regenerate_pressed"
//    with the reply's analytics properties, then regenerates the reply as a
//    failed message.
//  - RetryOnErrorView: a warning triangle, "An error occurred" and a "Retry"
//    button; records "chat_regenerate_failed_message_pressed", then
//    regenerates the reply as a failed message.
//  - FileSizeLimitErrorView: a warning triangle, the reply's error text (only
//    while the reply is failed) and an "Edit" button that puts the prompt
//    that led to this reply back into the composer.
//
// Declarative nodes; main loop. Need ReplyServices in the environment (the
// chat view model does the work).
//
//   Node retry = RetryOnErrorView(reply).padding(Edge::horizontal, 16);
#pragma once

#include <memory>

#include "app/models/message.h"
#include "platform/ui/declarative/node.h"

namespace zorb::chat {
class ChatViewModel;
}

namespace zorb::conversation::reply {

ui::Node BigRetryButton(const models::Message& message, double horizontalSpacing = 10, double verticalPadding = 10,
                        double horizontalPadding = 20);
ui::Node RetryOnErrorView(const models::Message& message);
ui::Node FileSizeLimitErrorView(const models::Message& message);

// Puts the user message before `reply` in the selected conversation into
// the composer; false (nothing done) when the reply is not in the selected
// conversation or is its first message.
bool editPromptOfReply(chat::ChatViewModel& chat, const models::Message& reply);

inline constexpr const char* kAnErrorOccurred = "An error occurred";

}  // namespace zorb::conversation::reply
