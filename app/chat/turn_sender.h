// TurnSender: sending a turn. The composition becomes a user message and an
// empty reply in the conversation; the turn waits for credentials, makes the
// conversation exist on the server, waits for the attachments' uploads and
// hands the request to `ReplyStreamStarter`. A failed send resets the
// composer and retries, once, a reply the server lost; a new conversation is
// titled after its first turn. The user's text never reaches the log.
//
// Lives on the main loop: call it there (checked). A send runs as the
// conversation's response task and holds the sender weakly until it starts.
//
//   runtime::spawnDetached(loop, sender->sendComposition(composition, std::nullopt));
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/chat/turn_services.h"
#include "app/models/composition.h"
#include "app/models/conversation.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::chat {

class ReplyRegenerator;
class ReplyStreamStarter;
class TurnTasks;

// One turn as `TurnSender::sendMessage` takes it.
struct TurnContext {
  std::string conversationLocalID;
  models::Composition composition;
  std::string parentLocalID;
  std::string parentResponseID;
  std::optional<bool> showingTypeaheads;
  std::optional<std::string> companionID;
  std::string event = "chat_message_sent";
};

class TurnSender : public std::enable_shared_from_this<TurnSender> {
 public:
  // `regenerator` makes the retry of a reply the server lost.
  TurnSender(TurnServices services, std::shared_ptr<TurnTasks> tasks, std::shared_ptr<ReplyStreamStarter> starter,
             std::shared_ptr<ReplyRegenerator> regenerator);

  // Cancels the selected conversation's task, then registers the send as its
  // new one and returns; the send runs in that task, after the newest reply
  // of the trail.
  runtime::Task<void> sendComposition(models::Composition composition, std::optional<bool> showingTypeaheads);
  // The send itself, in the conversation's task; ends when the reply's
  // stream has been consumed.
  runtime::Task<Result<void>> sendMessage(TurnContext turn);
  // What a failed send does: resets the composer, retries a reply the server
  // lost once after two seconds; the error when there was nothing to retry.
  runtime::Task<Result<void>> handleSendError(std::string conversationLocalID, Error error);
  // Titles a new conversation after its first turn, locally and remotely.
  runtime::Task<void> renameConversationAfterCreation(models::Composition composition, std::string conversationID);

 private:
  // The turn goes into `sentInto`, the conversation selected at Send, under
  // whose local ID its task is kept.
  static runtime::Task<Result<void>> taskBody(std::weak_ptr<TurnSender> weak, models::Conversation sentInto,
                                              models::Composition composition,
                                              std::optional<bool> showingTypeaheads);

  TurnServices services_;
  std::shared_ptr<TurnTasks> tasks_;
  std::shared_ptr<ReplyStreamStarter> starter_;
  std::shared_ptr<ReplyRegenerator> regenerator_;
};

}  // namespace zorb::chat
