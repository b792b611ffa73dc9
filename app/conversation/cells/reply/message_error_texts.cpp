#include "app/conversation/cells/reply/message_error_texts.h"

#include "api/backend/backend_error.h"
#include "app/chat/chat_errors.h"
#include "app/chat/response_chunk_stream.h"

namespace zorb::conversation {

namespace {

bool isRemote(const Error& error) {
  return error.domain() == chat::kRpcErrorDomain || error.domain() == chat::kConnectionErrorDomain;
}

}  // namespace

std::string errorDisplayMessage(const Error& error) {
  if (error.domain() == chat::kConnectionErrorDomain && !error.message().empty()) return error.message();
  if (isRemote(error)) {
    const auto code = static_cast<rpc::Code>(error.code());
    if (code == rpc::Code::unknown) return "Connection Failed.";
    std::string text(backend::codeDisplayName(code));
    if (!error.message().empty()) text += ": " + error.message();
    return text;
  }
  return error.message().empty() ? error.describe() : error.message();
}

std::string errorReadableDescription(const Error& error) {
  // A server's failure keeps its words for the user (a known kind becomes its
  // sentence); one the RPC layer reports about the call itself reads as a
  // fixed sentence, its detail staying in the log.
  if (error.domain() == chat::kRpcErrorDomain && !error.message().empty()) {
    return backend::rpcUserFacingMessage(rpc::RpcError(static_cast<rpc::Code>(error.code()), error.message()))
        .value_or(error.message());
  }
  if (!error.message().empty()) return error.message();
  if (isRemote(error)) return std::string(backend::codeDisplayName(static_cast<rpc::Code>(error.code())));
  return error.describe();
}

bool isUnavailableConnectError(const Error& error) {
  return isRemote(error) && error.code() == static_cast<int>(rpc::Code::unavailable);
}

}  // namespace zorb::conversation
