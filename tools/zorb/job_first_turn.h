// The first turn of a new conversation in the program's jobs: the
// add-response request with the prompt (and the chosen model) sent on the
// app's chat client, its answer streamed into the conversation store by the
// store's own response task, waited for until that task ends.
//
// The conversation and both messages of the turn are already in the store
// (the store's `addTurn`). Runs on the main loop.
//
//   FirstTurn turn{.conversationLocalID = localID, ...};
//   auto sending = sendFirstTurn(*api, store, std::move(turn));
//   std::optional<std::string> refused = co_await std::move(sending);
//   if (refused) co_return fail(*refused);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/task.h"

namespace zorb::backend {
class ZorbBackend;
}  // namespace zorb::backend

namespace zorb::chat {
class ConversationsManager;
}  // namespace zorb::chat

namespace zorb::tools {

struct FirstTurn {
  std::string conversationLocalID;
  std::string conversationID;
  std::string userMessageLocalID;
  std::string zorbMessageLocalID;
  std::string prompt;
  // The model asked for; none leaves the choice to the service.
  std::optional<std::string> modelName;
  // The stream's second label: the surface the turn is made from ("chat",
  // "cards").
  std::string surface = "chat";
  // Whether the store keeps the sent request on the user's message.
  bool keepSentRequest = true;
};

// Sends the turn and waits until the store's response task for the
// conversation ends. The short description of the refusal when the request
// could not be sent (nothing is streamed then), else none; how the reply
// ended is read from the store.
runtime::Task<std::optional<std::string>> sendFirstTurn(backend::ZorbBackend& api,
                                                        std::shared_ptr<chat::ConversationsManager> store,
                                                        FirstTurn turn);

}  // namespace zorb::tools
