/*
 * Sends the chat's analytics events through the host to all trackers. The log methods check the
 * loop, build properties from a reply or composition with the current temporary-chat flag, and
 * pass them to event. checkLingeringReply combines the store's selected conversation with its
 * linger-tracking flag and stops the tracking after logging, so one tracked reply is not reported
 * twice.
 */
#include "app/chat/chat_analytics.h"

#include "app/chat/chat_view_model_host.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/hub/chat_conversation_manager.h"
#include "app/chat/message_analytics.h"
#include "platform/foundation/json_document.h"

namespace zorb::chat {

ChatAnalytics::ChatAnalytics(runtime::MainLoop& loop, ChatViewModelHost& host,
                             std::shared_ptr<ConversationsManager> store, std::shared_ptr<ChatConversationManager> hub)
    : loop_(loop), host_(host), store_(std::move(store)), hub_(std::move(hub)) {}

bool ChatAnalytics::isTemporaryChat() const { return hub_->isTemporaryChat.value(); }

void ChatAnalytics::event(const std::string& name) const { event(name, nullptr); }

void ChatAnalytics::event(const std::string& name, const foundation::Json& properties) const {
  host_.logEvent(name, properties, telemetry::allTrackers());
}

void ChatAnalytics::logMessageSeen(const models::Message& reply) {
  loop_.assertCurrent();
  event("chat_message_seen", replyEventProperties(reply, isTemporaryChat()));
}

void ChatAnalytics::logMessageReceived(const models::Message& reply) {
  loop_.assertCurrent();
  event("chat_message_received", replyEventProperties(reply, isTemporaryChat()));
}

// Without a creation time there is no start to measure from, so nothing is logged. In a temporary
// chat the event goes out without lingerTime.
void ChatAnalytics::logMessageSentLingered(const models::Message& reply) {
  loop_.assertCurrent();
  if (!reply.createTime) return;
  auto properties = replyEventProperties(reply, isTemporaryChat());
  if (!isTemporaryChat()) properties["lingerTime"] = lingerTime(*reply.createTime, models::Date::now(loop_.clock()));
  event("chat_message_sent_lingered", properties);
}

void ChatAnalytics::logMessageSentEvent(const std::string& eventName, const models::Composition& composition,
                                        const std::string& conversationID, const std::string& modelMode,
                                        const std::string& modelIdentifier) {
  loop_.assertCurrent();
  event(eventName, sentMessageProperties(composition, isTemporaryChat(), conversationID, modelMode, modelIdentifier));
}

void ChatAnalytics::checkLingeringReply() {
  loop_.assertCurrent();
  // auto copies the messages, which keeps the pointer waiting valid for the rest of the method.
  const auto messages = store_->list().selectedConversation().messages;
  const models::Message* waiting = nullptr;
  // Searches from the newest message back, so with two unfinished replies the later one is
  // checked.
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (it->state.is(models::Message::State::Case::loading) || it->state.is(models::Message::State::Case::inProgress)) {
      waiting = &*it;
      break;
    }
  }
  if (!waiting) return;
  // Text, or a first image that has a URL, means there is already something to show, so the reply
  // doesn't count as lingering.
  if (!waiting->message.empty()) return;
  if (!waiting->generatedImages.empty() && waiting->generatedImages.front().url) return;
  auto& channels = store_->channels();
  if (!channels.lingerTimeTrackedZorbMessage().value()) return;
  // Only the tracked reply's first departure counts.
  logMessageSentLingered(*waiting);
  channels.stopTrackingLingerTime();
}

}  // namespace zorb::chat
