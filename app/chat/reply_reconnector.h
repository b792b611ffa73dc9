// ReplyReconnector: replies the app is not listening to. It stops a reply
// (locally, then on the server), attaches to a reply still being written on
// the server, either as the conversation's response task or in the caller's
// task (the image-generation engine's video conversations), and reloads the
// selected conversation when the app comes back.
//
// Lives on the main loop: call it there (checked). A reconnect registered as
// the conversation's task holds the reconnector weakly until it starts.
//
//   runtime::spawnDetached(loop, reconnector->reconnectToInflightResponse(localID));
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/chat/turn_services.h"
#include "app/models/inflight_message.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::backend {
class ReplyChunks;
}

namespace zorb::chat {

class TurnTasks;

class ReplyReconnector : public std::enable_shared_from_this<ReplyReconnector> {
 public:
  ReplyReconnector(TurnServices services, std::shared_ptr<TurnTasks> tasks);

  // Stops the conversation's reply locally, then asks the server to stop it.
  runtime::Task<void> cancelInflightMessageForCurrentConversation(std::optional<std::string> conversationID,
                                                                  std::optional<std::string> conversationLocalID);
  // Attaches to a reply still being written on the server, as the
  // conversation's task; nothing when the server has none.
  runtime::Task<Result<void>> reconnectToInflightResponse(std::string conversationLocalID);
  // The same in the caller's task; fails when the server has no reply in
  // flight ("No inflight message, remove the conversation").
  runtime::Task<Result<void>> reconnect(std::string conversationLocalID, std::string conversationID);
  // Reloads the selected conversation when the app comes back.
  runtime::Task<void> reloadForReconnect();

 private:
  static runtime::Task<Result<void>> taskBody(std::weak_ptr<ReplyReconnector> weak, std::string localID,
                                              std::string conversationID, models::InflightMessage inflight,
                                              std::shared_ptr<backend::ReplyChunks> stream);

  TurnServices services_;
  std::shared_ptr<TurnTasks> tasks_;
};

}  // namespace zorb::chat
