// UserMessageView: one user turn of the declarative transcript: the turn's
// attachments, the text in a bubble on the trailing side and the action
// row with the version switcher. While the message body is still to be
// loaded it draws a same-shaped placeholder and reports its frame to the
// hydration manager, which loads the bodies of placeholders that scroll
// into view. The message comes only from the row's ZorbMessageViewModel.
//
// The bubble (MessageTextView) offers Copy, Select and, outside shared
// conversations and voice mode, Edit in its context menu; Select opens the
// select-text sheet with the untrimmed text.
//
// Declarative nodes; main loop. Needs MessageServices and the message's
// ZorbMessageViewModel in the environment.
//
//   Node row = UserMessageView(conversation).environmentObject(model).environmentObject(services);
#pragma once

#include <string>
#include <vector>

#include "app/models/conversation.h"
#include "app/models/message.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::message {

// The bubble: radius 24 at three corners, 12 at the trailing bottom.
ui::ShapeSpec bubbleShape();
// Every element of the row but the attachments sits inside these insets.
inline constexpr ui::EdgeInsets kRowInsets{0, 30, 0, 16};
// Twelve capital letters give the placeholder its size.
inline constexpr const char* kPlaceholderText = "AAAAAAAAAAAA";

// The text with white space and newlines removed at both ends.
std::string trimmedMessageText(const std::string& text);

// A context-menu entry of the bubble, in menu order.
enum class BubbleMenuEntry { copy, select, edit };
std::vector<BubbleMenuEntry> bubbleMenuEntries(const models::Conversation& conversation, bool canEdit);

ui::Node UserMessageView(models::Conversation conversation);
ui::Node MessageTextView(models::Conversation conversation, models::Message message, std::string string);
ui::Node PromptView(std::string string);
// The row under the bubble: the version switcher when the message has
// siblings, else nothing.
ui::Node UserMessageActionsView(models::Conversation conversation, models::Message message);

}  // namespace zorb::conversation::message
