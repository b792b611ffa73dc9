/*
 * Sends one request and hands its answer stream to a response task in the store, both tied
 * together by the conversation's local ID, then suspends until that task is over.
 */
#include "tools/zorb/job_first_turn.h"

#include <utility>

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/response_chunk_stream.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::tools {

// `store` and `turn` are held in the coroutine's own frame, but `api` is only a reference and must
// outlive the returned task.
runtime::Task<std::optional<std::string>> sendFirstTurn(backend::ZorbBackend& api,
                                                        std::shared_ptr<chat::ConversationsManager> store,
                                                        FirstTurn turn) {
  zorb_api::AddResponseRequest request;
  request.set_conversation_id(turn.conversationID);
  request.set_message(turn.prompt);
  if (turn.modelName) request.set_model_name(*turn.modelName);
  auto sequence = api.appChatClient().addResponse(api.headersWithRequestID());
  if (auto refused = sequence->send(request)) co_return backend::rpcErrorShortDescription(*refused);
  // Comes after the send, so a refused request is never recorded on the message.
  if (turn.keepSentRequest) {
    store->edits().setSentAddResponseRequest(turn.conversationLocalID, turn.userMessageLocalID, request);
  }
  auto chunks = chat::chunkStreamOf(api.consumeAddResponseStream(sequence, "add_response", turn.surface));
  chat::ConversationsManager::StreamTurn streamed;
  streamed.conversationLocalID = turn.conversationLocalID;
  streamed.conversationID = turn.conversationID;
  streamed.userMessageLocalID = turn.userMessageLocalID;
  streamed.zorbMessageLocalID = turn.zorbMessageLocalID;
  // Captures by value, since the task's work may outlast this scope's locals.
  store->tasks().startGeneratingTask(turn.conversationLocalID, [store, streamed, chunks] {
    return store->consumeResponseStream(streamed, chunks);
  });
  // Uses the same key the task was started under.
  co_await store->tasks().waitForCancelTask(turn.conversationLocalID);
  co_return std::nullopt;
}

}  // namespace zorb::tools
