// Chat turns and their reply streams.
#include "api/backend/streams/reply_procedures.h"

#include "api/backend/backend_channel.h"
#include "api/backend/call_events.h"
#include "api/backend/streams/chat_request_conversion.h"
#include "api/backend/streams/reply_chunks.h"
#include "api/backend/streams/stream_failure_reports.h"
#include "api/schema/message_coding.h"
#include "platform/foundation/json_document.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_management.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::backend {

using foundation::Json;

// `channel` is moved into `channel_` first, so the later initializers must read the member, as the
// parameter is empty by then. This relies on `channel_` being declared before `context_` and
// `chat_` in the class, because members are initialized in declaration order.
ReplyProcedures::ReplyProcedures(std::shared_ptr<BackendChannel> channel, ConversionHooks hooks)
    : channel_(std::move(channel)),
      context_(channel_->context()),
      chat_(std::make_shared<zorb_api::ChatClient>(channel_->protocolClient())),
      hooks_(std::move(hooks)) {}

std::shared_ptr<AddResponseStream> ReplyProcedures::consumeAddResponseStream(
    std::shared_ptr<rpc::ServerStreamSequence<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>> sequence,
    std::string firstLabel, std::string secondLabel) {
  // The callbacks hold the context weakly, so they do not keep it alive by themselves. If it is
  // gone when the stream ends, the report is skipped.
  std::weak_ptr<BackendContext> weak = context_;
  return AddResponseStream::make(
      std::move(sequence), context_,
      [weak, firstLabel, secondLabel](const rpc::RpcError& e) {
        if (auto c = weak.lock()) reportAddResponseFailure(*c, firstLabel, secondLabel, e);
      },
      [weak, firstLabel, secondLabel] {
        if (auto c = weak.lock()) noteAddResponseCancelled(*c, firstLabel, secondLabel);
      },
      // Every chunk of a reply names its response; a stream without one
      // answered nothing.
      [](const zorb_api::AddResponseResponse& chunk) { return !chunk.response_id().empty(); });
}

// The context pointer and the hooks are copied into the result, so the chunks can be pulled
// without reading this object again.
std::shared_ptr<ReplyChunks> ReplyProcedures::replyChunks(std::shared_ptr<AddResponseStream> stream) {
  return replyChunksOf(std::move(stream), context_, hooks_);
}

// Opens the call, sends the request and only then wraps the stream. A failed send therefore comes
// back as the returned outcome and does not pass through the labelled failure report, which exists
// only once the stream is made.
CallOutcome<std::shared_ptr<ReplyChunks>> ReplyProcedures::addResponse(models::ChatRequest request,
                                                                  std::string firstLabel, std::string secondLabel) {
  auto sequence = chat_->addResponse(channel_->headersWithRequestID());
  // `send` gives back an error or nothing, so a true value here means that it failed.
  if (auto failed = sequence->send(addResponseRequestOf(request, *context_))) {
    return CallOutcome<std::shared_ptr<ReplyChunks>>(BackendError(*failed));
  }
  return CallOutcome<std::shared_ptr<ReplyChunks>>(
      std::in_place, replyChunks(consumeAddResponseStream(std::move(sequence), std::move(firstLabel),
                                                          std::move(secondLabel))));
}

// A failed send returns before any stream is made, so the caller gets either one error or the
// complete set of three streams and their task.
CallOutcome<CreateConversationStreams> ReplyProcedures::createConversationAndRespond(models::ChatRequest request) {
  auto sequence = chat_->createConversationAndRespond(channel_->headersWithRequestID());
  if (auto failed = sequence->send(createConversationRequestOf(request, *context_))) {
    return CallOutcome<CreateConversationStreams>(BackendError(*failed));
  }
  return CallOutcome<CreateConversationStreams>(std::in_place, splitCreateConversationStream(std::move(sequence)));
}

// Runs two calls in sequence: the list finds which reply to attach to, then the reconnect opens
// its stream. A failure of the list ends the procedure before the start event is logged. The id is
// taken by value, and members are read again after the co_await.
runtime::Task<CallOutcome<ReconnectResult>> ReplyProcedures::reconnectResponse(std::string conversationID) {
  zorb_api::ListResponsesRequest list;
  list.set_conversation_id(conversationID);
  list.set_include_threads(false);
  rpc::UnaryResult<zorb_api::ListResponsesResponse> listed =
      co_await chat_->listResponses(list, channel_->headersWithRequestID());
  if (!listed.ok()) co_return CallOutcome<ReconnectResult>(BackendError(listed.error()));

  std::vector<models::InflightMessage::ListedReply> replies;
  for (const auto& r : listed.message().inflight_responses()) {
    std::optional<models::Date> created;
    // Unset protobuf numbers read as 0, which would date a reply to 1970 and distort the choice of
    // the newest. Below one second the time therefore counts as not given. With seconds 1700000000
    // and nanos 500000000 the date is 1700000000.5; with seconds 0 it stays empty.
    if (r.has_create_time() && r.create_time().seconds() >= 1) {
      created = models::Date::fromUnixSeconds(static_cast<double>(r.create_time().seconds()) +
                                              r.create_time().nanos() / 1e9);
    }
    // A reply without a usable time is still listed; `latest` decides what to make of the missing
    // date.
    replies.push_back({r.response_id(), created});
  }
  ReconnectResult result;
  result.inflight = models::InflightMessage::latest(replies);

  // The connection state may be unknown. It is then logged as null, which keeps it apart from a
  // known false.
  auto connected = context_->isNetworkConnected();
  context_->logEvent("reconnect_response_start",
                     Json{{"isNetworkConnected", connected ? Json(*connected) : Json(nullptr)}},
                     eventDestinations(*context_, "reconnect_response_start"));
  context_->logLine("grpc_reconnect_response_start", foundation::LogLevel::info);

  zorb_api::ReconnectResponseRequest request;
  // With nothing in flight the request carries an empty id and is sent all the same. The caller
  // can tell this case by the empty `inflight` in the result.
  request.set_response_id(result.inflight ? result.inflight->responseId : std::string());
  context_->logLine("ReconnectResponseRequest: " + api::debugDescription(request), foundation::LogLevel::info);

  auto sequence = chat_->reconnectResponse(channel_->headersWithRequestID());
  if (auto error = sequence->send(request)) {
    co_return CallOutcome<ReconnectResult>(BackendError(*error));
  }
  std::weak_ptr<BackendContext> weak = context_;
  // Unlike `consumeAddResponseStream`, this passes neither a cancellation note nor a test for an
  // answering chunk, only the failure report.
  result.stream = replyChunksOf(
      ReconnectStream::make(std::move(sequence), context_,
                            [weak](const rpc::RpcError& e) {
                              if (auto c = weak.lock()) {
                                reportProcedureStreamFailure(*c, "grpc_reconnect_error: ", "reconnect_response", e);
                              }
                            }),
      context_, hooks_);
  co_return CallOutcome<ReconnectResult>(std::in_place, std::move(result));
}

namespace {

// Opens the read-aloud stream on `chat` and sends its one request.
CallOutcome<std::shared_ptr<ReadResponseStream>> openReadResponse(const std::shared_ptr<zorb_api::ChatClient>& chat,
                                                                  const std::shared_ptr<BackendContext>& context,
                                                                  const std::string& responseID,
                                                                  rpc::Headers headers) {
  // Works from the client and context it is given, not from a ReplyProcedures object, so the
  // tracked procedure below can call it without capturing `this`.
  auto sequence = chat->readResponse(std::move(headers));
  zorb_api::ReadResponseRequest request;
  request.set_response_id(responseID);
  if (auto error = sequence->send(request)) {
    return CallOutcome<std::shared_ptr<ReadResponseStream>>(BackendError(*error));
  }
  std::weak_ptr<BackendContext> weak = context;
  return CallOutcome<std::shared_ptr<ReadResponseStream>>(
      std::in_place,
      ReadResponseStream::make(std::move(sequence), context, [weak](const rpc::RpcError& e) {
        if (auto c = weak.lock()) reportProcedureStreamFailure(*c, "grpc_read_response: ", "read_response", e);
      }));
}

}  // namespace

// Uses the caller's headers as they are; no new request id is added here, unlike in the methods
// above that open a call.
CallOutcome<std::shared_ptr<ReadResponseStream>> ReplyProcedures::readResponse(std::string responseID,
                                                                           rpc::Headers headers) {
  return openReadResponse(chat_, context_, responseID, std::move(headers));
}

namespace {
// Opening the stream is synchronous but the tracked procedure needs a task, so this wraps a
// finished value in one. The value is a by-value parameter and so lives in the coroutine's frame.
template <class T>
runtime::Task<T> ready(T value) {
  co_return value;
}
}  // namespace

runtime::Task<CallOutcome<std::shared_ptr<ReadAloudAudio>>> ReplyProcedures::readResponseTracked(
    std::string responseID) {
  // The lambda owns copies of the client and context pointers and the id. It passes the id on
  // without moving it out, so it can be called more than once, each time with the headers it is
  // handed.
  return channel_->tracked<std::shared_ptr<ReadAloudAudio>>(
      "read_response", [chat = chat_, ctx = context_, id = std::move(responseID)](const rpc::Headers& h) {
        auto opened = openReadResponse(chat, ctx, id, h);
        // What is tracked is the opening of the call. A failure to open is returned here, while
        // one that occurs later, as the audio is pulled, is reported by the stream's own callback.
        if (!opened.ok()) return ready(CallOutcome<std::shared_ptr<ReadAloudAudio>>(opened.error()));
        return ready(CallOutcome<std::shared_ptr<ReadAloudAudio>>(std::in_place, readAloudAudioOf(opened.value())));
      });
}

}  // namespace zorb::backend
