// ActionsView: the row of actions under one assistant reply: copy, save
// images, share link, thumbs, regenerate (or a large retry button) and the
// more-actions menu, then at the right edge the version switcher or the
// time to the first token. It keeps its own copy of the reply, refreshed
// from the reply's updates at most twice a second, and decides from it,
// the selected conversation, voice mode and the gates which children show
// (ActionBarLayout). The menu offers "Copy Plaintext", "Copy Conversation
// ID", "Referenced Chats" (the referenced-conversations sheet) and "Post to
// Vane".
//
// Declarative node; main loop. Needs ReplyServices and the reply's
// ZorbMessageViewModel in the environment.
//
//   Node bar = ActionsView(reply, isLastMessage, [=] { copyReplyToPasteboard(board, text); });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/models/message.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

struct ReplyServices;

ui::Node ActionsView(const models::Message& message, bool isLastMessage, std::function<void()> copyToClipboard);

// The menu's "Post to Vane": a new share link of the conversation up to
// the reply, opened in the Quillet composer as a new post. Does nothing for
// a reply without a response id. Runs to its end on the main loop.
void postToVane(std::shared_ptr<ReplyServices> services, const models::Message& reply, std::string conversationID);

}  // namespace zorb::conversation::reply
