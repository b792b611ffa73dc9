// ChatViewModel: the message analytics events.
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/message_analytics.h"
#include "platform/foundation/json_document.h"

namespace zorb::chat {

void ChatViewModel::event(const std::string& name) const { event(name, nullptr); }

void ChatViewModel::event(const std::string& name, const foundation::Json& properties) const {
  host_.logEvent(name, properties, telemetry::allTrackers());
}

void ChatViewModel::logMessageSeen(const models::Message& reply) {
  loop_.assertCurrent();
  event("chat_message_seen", replyEventProperties(reply, chatConversationManager.isTemporaryChat.value()));
}

void ChatViewModel::logMessageReceived(const models::Message& reply) {
  loop_.assertCurrent();
  event("chat_message_received", replyEventProperties(reply, chatConversationManager.isTemporaryChat.value()));
}

void ChatViewModel::logMessageSentLingered(const models::Message& reply) {
  loop_.assertCurrent();
  if (!reply.createTime) return;
  auto properties = replyEventProperties(reply, chatConversationManager.isTemporaryChat.value());
  if (!chatConversationManager.isTemporaryChat.value()) {
    properties["lingerTime"] = lingerTime(*reply.createTime, models::Date::now(loop_.clock()));
  }
  event("chat_message_sent_lingered", properties);
}

void ChatViewModel::logMessageSentEvent(const std::string& eventName, const models::Composition& composition,
                                        const std::string& conversationID, const std::string& modelMode,
                                        const std::string& modelIdentifier) {
  loop_.assertCurrent();
  event(eventName, sentMessageProperties(composition, chatConversationManager.isTemporaryChat.value(),
                                         conversationID, modelMode, modelIdentifier));
}

void ChatViewModel::checkLingeringReply() {
  loop_.assertCurrent();
  const auto messages = conversationsManager->list().selectedConversation().messages;
  const models::Message* waiting = nullptr;
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (it->state.is(models::Message::State::Case::loading) || it->state.is(models::Message::State::Case::inProgress)) {
      waiting = &*it;
      break;
    }
  }
  if (!waiting) return;
  if (!waiting->message.empty()) return;
  if (!waiting->generatedImages.empty() && waiting->generatedImages.front().url) return;
  auto& channels = conversationsManager->channels();
  if (!channels.lingerTimeTrackedZorbMessage().value()) return;
  // Only the tracked reply's first departure counts.
  logMessageSentLingered(*waiting);
  channels.stopTrackingLingerTime();
}

}  // namespace zorb::chat
