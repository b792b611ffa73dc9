// ReplyChunks: the chunks of one streamed reply (an add-response or a
// reconnect call) as the app applies them: each wire chunk is converted once,
// by `chunkFromWire`, as it is pulled. ReadAloudAudio: the audio of a reply
// read aloud, each wire chunk's audio bytes as it is pulled.
//
// Both: `next()` gives the next chunk, the call's failure, or nothing at the end,
// exactly as the wrapped `ResponseStream` does (headers skipped, every chunk
// marks the backend reachable, the failure reported first). `cancel()` ends
// the call; later pulls give nothing.
//
// Threading: one pulling task at a time; the conversion runs on it.
// Ownership: holds the call's stream; dropping it cancels the call.
//
//   ReplyProcedures& replies = backend->replies();
//   auto chunks = replies.replyChunks(replies.consumeAddResponseStream(sequence, "chat", "send"));
//   while (auto pulled = co_await chunks->next()) { if (pulled->ok()) apply(pulled->value()); }
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "api/backend/backend_context.h"
#include "api/backend/call_outcome.h"
#include "api/backend/streams/response_conversion.h"
#include "api/backend/streams/response_stream_names.h"
#include "app/models/response_chunk.h"
#include "platform/runtime/task.h"

namespace zorb::backend {

class ReplyChunks {
 public:
  virtual ~ReplyChunks() = default;
  // The next chunk, the failure, or nothing at the end.
  virtual runtime::Task<std::optional<CallOutcome<models::ResponseChunk>>> next() = 0;
  // Ends the call.
  virtual void cancel() = 0;
};

class ReadAloudAudio {
 public:
  virtual ~ReadAloudAudio() = default;
  // The next chunk's audio bytes (possibly empty), the failure, or nothing
  // at the end.
  virtual runtime::Task<std::optional<CallOutcome<std::string>>> next() = 0;
  // Ends the call.
  virtual void cancel() = 0;
};

// The converted chunks of a call's stream; the hooks are the backend's.
std::shared_ptr<ReplyChunks> replyChunksOf(std::shared_ptr<AddResponseStream> stream,
                                           std::shared_ptr<BackendContext> context, ConversionHooks hooks);
std::shared_ptr<ReplyChunks> replyChunksOf(std::shared_ptr<ReconnectStream> stream,
                                           std::shared_ptr<BackendContext> context, ConversionHooks hooks);

std::shared_ptr<ReadAloudAudio> readAloudAudioOf(std::shared_ptr<ReadResponseStream> stream);

}  // namespace zorb::backend
