// The errors of sending, as values the chat view model passes around: a
// remote failure keeps its RPC code and message (domain "rpc", or
// "connection" for a lost or refused connection, as the store reports it),
// so that the not-found answer of a lost reply can be told apart from other
// failures.
//
// Pure functions; any thread.
//
//   Error e = chatError(outcome.error());
//   if (isResponseNotFound(e)) retry();
#pragma once

#include <string>

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/response_chunk_stream.h"
#include "app/session/session_error.h"
#include "platform/runtime/result.h"

namespace zorb::chat {

inline constexpr const char* kRpcErrorDomain = "rpc";
// The server's message when the reply a stream asks for is gone.
inline constexpr const char* kResponseNotFoundMessage = "Cannot find response.";

Error chatError(const backend::BackendError& error);
Error chatError(const session::SessionError& error);

// A not-found RPC error (code 5) whose message is exactly "Cannot find response.".
bool isResponseNotFound(const Error& error);

// The chunks of a reply call for the store's stream loop, with failures
// turned into errors by `chatError`, so that they keep their RPC code.
std::shared_ptr<ResponseChunkStream> chatChunkStream(std::shared_ptr<backend::ReplyChunks> stream);

}  // namespace zorb::chat
