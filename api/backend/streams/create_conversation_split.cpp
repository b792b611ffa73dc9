// Splitting the create-conversation-and-respond stream into its answer
// chunks, the new conversation and its title.
#include "api/backend/backend_error.h"
#include "api/backend/streams/response_conversion.h"
#include "api/backend/streams/reply_procedures.h"
#include "api/schema/message_coding.h"
#include "platform/foundation/json_document.h"
#include "zorb_api/chat.pb.h"

namespace zorb::backend {

using foundation::Json;

namespace {

// The writing end of one output stream. Its elements are outcomes, so a failure travels to the
// reader as an ordinary element and needs no separate error path.
template <class T>
using Feed = typename runtime::AsyncStream<CallOutcome<T>>::Continuation;

// Takes its parameters by value because a coroutine keeps them in its own frame. The sequence, the
// context and the three feeds therefore stay valid across each co_await, long after the function
// that built the task has returned.
runtime::Task<void> split(std::shared_ptr<CreateConversationSequence> sequence, std::shared_ptr<BackendContext> context,
                          ConversionHooks hooks, Feed<models::ResponseChunk> answers,
                          Feed<std::string> conversations, Feed<std::string> titles) {
  // A stream that ends cleanly without a conversation or an answer (a server
  // answering with an empty OK) fails those streams instead of ending them
  // silently.
  bool answered = false;
  // Like `answered`, this records that a non-empty id arrived, not merely a chunk of that kind. A
  // conversation chunk with an empty id is still forwarded but leaves the flag false, so a clean
  // end then adds an error after it.
  bool created = false;
  bool failed = false;
  for (;;) {
    auto result = co_await sequence->next();
    if (!result) break;
    if (auto* chunk = result->message()) {
      context->setIsReachable();
      switch (chunk->opt_case()) {
        case zorb_api::CreateConversationAndRespondResponseChunk::kResponse:
          // The flag is sticky: once one chunk has named its response, later chunks without an id
          // do not reset it.
          answered = answered || !chunk->response().response_id().empty();
          answers.yield(chunkFromWire(chunk->response(), *context, hooks));
          break;
        case zorb_api::CreateConversationAndRespondResponseChunk::kConversation:
          created = created || !chunk->conversation().conversation_id().empty();
          // The id is moved out of the chunk here, so the emptiness test has to come before this
          // line.
          conversations.yield(std::move(*chunk->mutable_conversation()->mutable_conversation_id()));
          break;
        case zorb_api::CreateConversationAndRespondResponseChunk::kTitle:
          titles.yield(std::move(*chunk->mutable_title()->mutable_new_title()));
          break;
        default:
          context->logLine("Unknown output from createConversationAndSendMessage: " + api::debugDescription(*chunk),
                           foundation::LogLevel::error);
      }
      continue;
    }
    const rpc::StreamCompletion* completion = result->completion();
    // A completion without an error does not leave the loop. The next pull gives nothing and ends
    // it, and the check below the loop then decides whether the clean end delivered enough.
    if (!completion || !completion->error) continue;
    // Keeps the check after the loop from adding a second, misleading "without an answer" error to
    // a call that already reported its own.
    failed = true;
    const BackendError error(*completion->error);
    const std::string description = defaultDescription(error);
    context->logLine("Stream error!", foundation::LogLevel::important);
    context->logLine("grpc_create_conversation_and_respond_error: " + description, foundation::LogLevel::error);
    context->logEvent("grpc_create_conversation_and_respond_error",
                      Json{{"error", description}, {"readableDescription", readableDescription(error)}},
                      {EventDestination::statsig, EventDestination::chronosphere});
    // Each stream ends with the failure as its last element.
    answers.yield(CallOutcome<models::ResponseChunk>(error));
    answers.finish();
    conversations.yield(CallOutcome<std::string>(error));
    conversations.finish();
    titles.yield(CallOutcome<std::string>(error));
    titles.finish();
  }
  // Cancellation is tested first because a cancelled call may well have no answer yet, and that
  // must not be logged or delivered as a server error.
  if (co_await runtime::isCancelled()) {
    context->logLine("Stream canceled!", foundation::LogLevel::important);
    sequence->cancel();
  } else if (!failed && (!answered || !created)) {
    const BackendError error(rpc::RpcError(rpc::Code::internal, "the server ended the stream without an answer"));
    context->logLine("grpc_create_conversation_and_respond_error: " + defaultDescription(error),
                     foundation::LogLevel::error);
    // Only the stream that lacks its id gets the error. If the answer arrived but no conversation
    // did, `answers` ends normally and `conversations` ends with the failure. A missing title is
    // not treated as a failure.
    if (!answered) answers.yield(CallOutcome<models::ResponseChunk>(error));
    if (!created) conversations.yield(CallOutcome<std::string>(error));
  }
  answers.finish();
  conversations.finish();
  titles.finish();
}

}  // namespace

CreateConversationStreams ReplyProcedures::splitCreateConversationStream(std::shared_ptr<CreateConversationSequence> sequence) {
  auto [answers, answersFeed] = runtime::AsyncStream<CallOutcome<models::ResponseChunk>>::make();
  auto [conversations, conversationsFeed] = runtime::AsyncStream<CallOutcome<std::string>>::make();
  auto [titles, titlesFeed] = runtime::AsyncStream<CallOutcome<std::string>>::make();
  // The task gets copies of the context pointer, the hooks and the feeds, so it does not read this
  // object while it runs. The reading ends go to the caller.
  runtime::Task<void> task = split(std::move(sequence), context_, hooks_, answersFeed, conversationsFeed, titlesFeed);
  return CreateConversationStreams{std::move(answers), std::move(conversations), std::move(titles), std::move(task)};
}

}  // namespace zorb::backend
