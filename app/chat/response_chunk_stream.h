// ResponseChunkStream: the chunks of one streamed reply as the conversation
// store consumes them, whatever call produced them (add response, create
// conversation and respond, reconnect, or chunks held in memory). The chunks
// are the app's (`models::ResponseChunk`), converted once by the backend.
//
// `next()` gives the next chunk, the stream's failure, or nothing at the end;
// after the end or a failure every pull gives nothing. A failure of the
// backend becomes an Error through `backendFailure`.
//
// Threading: one pulling task at a time. Ownership: adapters hold the call's
// stream; dropping the adapter ends the call.
//
//   auto stream = backend->replies().consumeAddResponseStream(sequence, "add_response", "chat");
//   auto chunks = chunkStreamOf(backend->replies().replyChunks(stream));
//   while (auto chunk = co_await chunks->next()) { ... }
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "api/backend/backend_error.h"
#include "api/backend/call_outcome.h"
#include "app/models/response_chunk.h"
#include "platform/runtime/async_stream.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::backend {
class ReplyChunks;
}  // namespace zorb::backend

namespace zorb::chat {

using ResponseChunk = models::ResponseChunk;

class ResponseChunkStream {
 public:
  virtual ~ResponseChunkStream() = default;
  // The next chunk, the failure, or nothing at the end.
  virtual runtime::Task<std::optional<Result<ResponseChunk>>> next() = 0;
};

// The domain of errors that come from a lost or refused connection.
inline constexpr std::string_view kConnectionErrorDomain = "connection";

// A backend failure as an error value: domain "connection" for connection
// failures, "backend" otherwise; the message is the failure's display text.
Error backendFailure(const backend::BackendError& error);

std::shared_ptr<ResponseChunkStream> chunkStreamOf(std::shared_ptr<backend::ReplyChunks> stream);
std::shared_ptr<ResponseChunkStream> chunkStreamOf(
    runtime::AsyncStream<backend::CallOutcome<ResponseChunk>> stream);
// Chunks held in memory, then the end (or `failure`, when given).
std::shared_ptr<ResponseChunkStream> chunkStreamOf(std::vector<ResponseChunk> chunks,
                                                   std::optional<Error> failure = std::nullopt);

}  // namespace zorb::chat
