// TurnServices: what the chat view model's turn pieces (`TurnTasks`,
// `ReplyStreamStarter`, `TurnSender`, `TurnEditor`, `ReplyRegenerator`,
// `ReplyReconnector`) share: the main loop, the app host, the conversation
// store, the user's settings, the composer, the session model, the
// conversation view's hub and the chat analytics. The view model makes one
// and hands a copy to each piece; a piece keeps what it uses alive while one
// of its tasks runs.
//
// A plain value; used on the main loop.
#pragma once

#include <memory>

#include "platform/runtime/main_loop.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}

namespace zorb::session {
class ZorbModel;
}

namespace zorb::chat {

class ChatAnalytics;
class ChatConversationManager;
class ChatViewModelHost;
class CompositionManager;
class ConversationsManager;
struct UserStateSource;

struct TurnServices {
  runtime::MainLoop& loop;
  ChatViewModelHost& host;
  std::shared_ptr<ConversationsManager> store;
  std::shared_ptr<UserStateSource> user;
  std::shared_ptr<CompositionManager> composer;
  std::shared_ptr<session::ZorbModel> session;
  std::shared_ptr<ChatConversationManager> hub;
  std::shared_ptr<ChatAnalytics> analytics;

  // The procedures of the session's backend.
  std::shared_ptr<backend::ZorbBackendProtocol> backend() const;
};

}  // namespace zorb::chat
