// ReplyProcedures: the backend's chat turns and their reply streams: sending
// a turn, a companion's first message that makes its conversation, wrapping
// and converting an add-response call, reconnecting to a reply still being
// generated, and the read-aloud stream of a reply.
//
// Every call sends a copy of the session headers with a fresh
// "x-orda-request-id". A stream's failure is reported once, when it
// completes; failures come back as `CallOutcome` values.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; an opened stream keeps its transport alive. Keep the backend
// alive while awaiting `reconnectResponse`, which reads this group between
// its two calls.
//
//   auto chunks = backend->replies().addResponse(request, "chat", "send");
//   if (!chunks.ok()) return fail(chunks.error());
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "api/backend/call_outcome.h"
#include "api/backend/streams/response_conversion.h"
#include "api/backend/streams/response_stream.h"
#include "api/backend/streams/response_stream_names.h"
#include "app/models/chat_request.h"
#include "app/models/inflight_message.h"
#include "app/models/response_chunk.h"
#include "platform/runtime/async_stream.h"
#include "platform/runtime/task.h"

namespace zorb_api {
class AddResponseRequest;
class AddResponseResponse;
class ChatClient;
class CreateConversationAndRespondRequest;
class CreateConversationAndRespondResponseChunk;
class ReadResponseRequest;
class ReadResponseResponse;
}  // namespace zorb_api

namespace zorb::backend {

class BackendChannel;
class ReadAloudAudio;
class ReplyChunks;

using AddResponseSequence = rpc::ServerStreamSequence<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>;
using CreateConversationSequence =
    rpc::ServerStreamSequence<zorb_api::CreateConversationAndRespondRequest,
                              zorb_api::CreateConversationAndRespondResponseChunk>;

struct ReconnectResult {
  // The newest reply still being generated; none when nothing qualifies.
  std::optional<models::InflightMessage> inflight;
  // Its chunks, converted.
  std::shared_ptr<ReplyChunks> stream;
};

// The three streams a new conversation's first answer splits into: the
// answer's chunks (converted as `ReplyChunks` converts them), the ids of the
// conversation records and the generated titles. Each ends
// when the call ends; a failed call gives each stream the failure as its last
// element. `split` reads the call and feeds them: the opener spawns it on an
// executor of its own and reads the streams from other tasks (they buffer
// without limit). Cancelling `split` cancels the call and ends the streams.
struct CreateConversationStreams {
  runtime::AsyncStream<CallOutcome<models::ResponseChunk>> answers;
  runtime::AsyncStream<CallOutcome<std::string>> conversations;
  runtime::AsyncStream<CallOutcome<std::string>> titles;
  runtime::Task<void> split;
};

class ReplyProcedures {
 public:
  // `hooks` turn reply chunks into the app's.
  ReplyProcedures(std::shared_ptr<BackendChannel> channel, ConversionHooks hooks);

  // The chat service's client on the backend's one RPC client, for callers
  // that open an add-response call themselves.
  zorb_api::ChatClient& appChatClient() { return *chat_; }

  // Sends the turn's request (`addResponseRequestOf`) on a new add-response
  // call and gives its converted chunks, the stream's failures reported
  // under the labels as `consumeAddResponseStream` reports them; a request
  // that cannot be sent gives that failure.
  CallOutcome<std::shared_ptr<ReplyChunks>> addResponse(models::ChatRequest request, std::string firstLabel,
                                                        std::string secondLabel);
  // Sends a companion's first message (`createConversationRequestOf`) and
  // splits the call as `splitCreateConversationStream` does; the opener
  // spawns `split`.
  CallOutcome<CreateConversationStreams> createConversationAndRespond(models::ChatRequest request);

  // Wraps an add-response call the opener made and sent; the labels name it
  // in log lines.
  std::shared_ptr<AddResponseStream> consumeAddResponseStream(std::shared_ptr<AddResponseSequence> sequence,
                                                              std::string firstLabel, std::string secondLabel);
  // The chunks of an add-response stream, converted for the app.
  std::shared_ptr<ReplyChunks> replyChunks(std::shared_ptr<AddResponseStream> stream);
  // Splits a create-conversation-and-respond call the opener made and sent.
  CreateConversationStreams splitCreateConversationStream(std::shared_ptr<CreateConversationSequence> sequence);
  // Lists the conversation's replies, picks the newest in-flight one and
  // reattaches to it (the stream opens even when none qualifies).
  runtime::Task<CallOutcome<ReconnectResult>> reconnectResponse(std::string conversationID);
  // Opens the read-aloud stream of a reply with the given headers.
  CallOutcome<std::shared_ptr<ReadResponseStream>> readResponse(std::string responseID, rpc::Headers headers);
  // The tracked "read_response" procedure around `readResponse`: the
  // reply's audio, chunk by chunk.
  runtime::Task<CallOutcome<std::shared_ptr<ReadAloudAudio>>> readResponseTracked(std::string responseID);

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<BackendContext> context_;
  std::shared_ptr<zorb_api::ChatClient> chat_;
  ConversionHooks hooks_;
};

}  // namespace zorb::backend
