// ChatAnalytics: the chat screen's analytics events: a reply received, seen
// or left waiting when the user leaves the app (the linger check), a message
// sent or edited, and the plain events of the turn pieces. The properties
// come from message_analytics.h; a temporary chat sends only its flag.
//
// Lives on the main loop: call it there (checked). Owned by the chat view
// model and shared with its turn pieces.
//
//   ChatAnalytics analytics(loop, host, store, hub);
//   analytics.logMessageReceived(reply);  // "chat_message_received"
#pragma once

#include <memory>
#include <string>

#include "app/models/composition.h"
#include "app/models/message.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/main_loop.h"

namespace zorb::chat {

class ChatConversationManager;
class ChatViewModelHost;
class ConversationsManager;

class ChatAnalytics {
 public:
  // `hub` says whether the chat is temporary; both pointers must be set.
  ChatAnalytics(runtime::MainLoop& loop, ChatViewModelHost& host, std::shared_ptr<ConversationsManager> store,
                std::shared_ptr<ChatConversationManager> hub);

  // One event to every tracker; `properties` is an object or null.
  void event(const std::string& name) const;
  void event(const std::string& name, const foundation::Json& properties) const;

  void logMessageSeen(const models::Message& reply);
  void logMessageSentLingered(const models::Message& reply);
  void logMessageReceived(const models::Message& reply);
  void logMessageSentEvent(const std::string& event, const models::Composition& composition,
                           const std::string& conversationID, const std::string& modelMode,
                           const std::string& modelIdentifier);
  // The linger check run when the scene becomes inactive: the tracked reply
  // still awaited with nothing shown records "chat_message_sent_lingered"
  // once, then stops being tracked.
  void checkLingeringReply();

 private:
  bool isTemporaryChat() const;

  runtime::MainLoop& loop_;
  ChatViewModelHost& host_;
  std::shared_ptr<ConversationsManager> store_;
  std::shared_ptr<ChatConversationManager> hub_;
};

}  // namespace zorb::chat
