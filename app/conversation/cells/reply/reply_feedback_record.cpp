/*
 * Gathers what is known about a rated reply into JSON and logs it. sendFeedback calls
 * feedbackProperties twice, without and with the earlier turns, and the helpers above it supply
 * the query type, the switched tools and the history text. Everything is read from the currently
 * selected conversation at the time of the call, so the reply should belong to it: the prompt is
 * looked up in its message tree, the history in its flat message list.
 */
#include "app/conversation/cells/reply/reply_feedback_record.h"

#include <algorithm>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/message_analytics.h"
#include "app/models/tool_overrides.h"
#include "platform/foundation/json_document.h"

namespace zorb::conversation {

using foundation::Json;

std::string analyticsQueryType(const models::Message& prompt) {
  // The classifier works on compositions, so the sent prompt is turned back into one. Only
  // attachments and properties are filled in; the text stays empty.
  models::Composition asked;
  asked.attachments = prompt.messageAttachments;
  if (prompt.properties) asked.properties = *prompt.properties;
  return chat::compositionQueryType(asked);
}

std::vector<std::string> toolsUsed(const models::Message& prompt) {
  if (!prompt.properties) return {};
  return models::switchedToolNames(prompt.properties->toolOverrides);
}

std::optional<std::string> conversationHistory(chat::ChatViewModel& chat, const models::Message& reply) {
  const std::vector<models::Message> messages = chat.conversationsManager()->list().selectedConversation().messages;
  const auto found = std::find_if(messages.begin(), messages.end(),
                                  [&](const models::Message& m) { return m.localID == reply.localID; });
  if (found == messages.end()) {
    chat.host().log("No conversation history for Message(localID: " + reply.localID +
                        ", responseID: " + reply.responseID.value_or("nil") + ")",
                    telemetry::LogLevel::error);
    return std::nullopt;
  }
  const auto i = static_cast<std::ptrdiff_t>(found - messages.begin());
  // The reply is at i and its prompt normally at i - 1, so the window is i - 7 to i - 2: a reply
  // at 9 yields turns 7, 6, 5, 4, 3, 2. Both bounds stop at 0 to keep the indexes valid near the
  // start.
  const std::ptrdiff_t first = std::max<std::ptrdiff_t>(i - 7, 0);
  const std::ptrdiff_t last = std::max<std::ptrdiff_t>(i - 2, 0);
  const std::string userLabel = "User [" + chat.userManager()->currentProfile().fullName() + "]:";
  std::string history;
  // The index must stay signed: when first is 0 the loop ends by reaching -1, which an unsigned
  // type would wrap past.
  for (std::ptrdiff_t n = last; n >= first; --n) {
    const auto& m = messages[static_cast<std::size_t>(n)];
    if (!history.empty()) history += "\n\n";
    history += std::to_string(n) + ". " + (m.sender == models::Sender::zorb ? "Zorb:" : userLabel) + " " + m.message;
  }
  return history;
}

Json feedbackProperties(chat::ChatViewModel& chat, const models::Message& reply,
                        const std::optional<std::string>& category, bool withHistory) {
  const models::Conversation conversation = chat.conversationsManager()->list().selectedConversation();
  const std::optional<models::Message> prompt = conversation.messageTree.message(reply.parentLocalID);
  // Looked up only on request, so a reply that is not found logs its error once per feedback, not
  // twice.
  const std::optional<std::string> history =
      withHistory ? conversationHistory(chat, reply) : std::optional<std::string>();
  Json response = chat::responseAnalyticsProperties(reply);

  Json p = Json::object();
  p["conversation_id"] = conversation.conversationID ? Json(*conversation.conversationID) : Json(nullptr);
  p["messages_count"] = conversation.messages.size();
  // A missing prompt gives an empty string here, but null for the tools and the query type below.
  p["user_message"] = prompt ? prompt->message : std::string();
  p["zorb_response"] = reply.message;
  if (prompt) {
    p["tools_used"] = toolsUsed(*prompt);
  } else {
    p["tools_used"] = nullptr;
  }
  // The key is absent when history was not asked for, and null when it was but the reply was not
  // found.
  if (withHistory) p["conversation_history"] = history ? Json(*history) : Json(nullptr);
  p["negative_feedback_category"] = category ? Json(*category) : Json(nullptr);
  p["response_chat_item_id"] = response["response_chat_item_id"];
  p["query_type"] = prompt ? Json(analyticsQueryType(*prompt)) : Json(nullptr);
  p["all_media_urls"] = response["all_media_urls"];
  p["response_type"] = response["response_type"];
  return p;
}

void sendFeedback(chat::ChatViewModel& chat, const models::Message& reply, const std::string& event,
                  const std::optional<std::string>& category) {
  chat.host().logEvent(event, feedbackProperties(chat, reply, category, false),
                       telemetry::trackersWithoutProductAnalytics());
  chat.host().logEvent(event, feedbackProperties(chat, reply, category, true), {telemetry::AllowedTracker::mixpanel});
}

}  // namespace zorb::conversation
