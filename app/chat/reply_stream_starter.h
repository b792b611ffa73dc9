// ReplyStreamStarter: the last step of a send or a regeneration: builds the
// turn's AddResponse request from what the turn worked out and the user's
// settings, opens the reply's stream on the backend, records the request on
// the turn's messages and hands the stream to the conversation store, which
// fills the reply. A companion's first message goes instead through the
// combined call that creates the conversation and answers it in one stream.
//
// Lives on the main loop; each call runs in the turn's task and holds the
// starter until it ends.
//
//   auto starter = std::make_shared<ReplyStreamStarter>(services);
//   co_return co_await starter->start(std::move(inputs));
#pragma once

#include <memory>

#include "app/chat/chat_request_inputs.h"
#include "app/chat/turn_services.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::models {
struct ChatRequest;
}

namespace zorb::chat {

class ReplyStreamStarter : public std::enable_shared_from_this<ReplyStreamStarter> {
 public:
  explicit ReplyStreamStarter(TurnServices services);

  // Opens the reply's stream and consumes it to its end; fails when the
  // stream cannot be opened, and with the store's error of the stream.
  runtime::Task<Result<void>> start(ChatRequestInputs inputs);
  // The combined call of a companion's first message: the conversation is
  // created on the server, named, announced and answered from one stream.
  runtime::Task<Result<void>> startCompanionConversation(ChatRequestInputs inputs);

  // The turn's request as the backend sends it.
  models::ChatRequest buildChatRequest(const ChatRequestInputs& inputs) const;

 private:
  TurnServices services_;
};

}  // namespace zorb::chat
