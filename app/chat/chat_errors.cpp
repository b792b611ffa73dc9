#include "app/chat/chat_errors.h"

namespace zorb::chat {

Error chatError(const backend::BackendError& error) {
  if (const auto* rpcError = std::get_if<rpc::RpcError>(&error)) {
    return Error(kRpcErrorDomain, rpcError->message.value_or(std::string()), static_cast<int>(rpcError->code));
  }
  return Error("backend", backend::readableDescription(error));
}

Error chatError(const session::SessionError& error) {
  if (const auto* backendError = std::get_if<backend::BackendError>(&error)) return chatError(*backendError);
  if (const auto* plain = std::get_if<Error>(&error)) return *plain;
  return Error("session", session::readableDescription(error));
}

bool isResponseNotFound(const Error& error) {
  return error.domain() == kRpcErrorDomain && error.code() == static_cast<int>(rpc::Code::notFound) &&
         error.message() == kResponseNotFoundMessage;
}

}  // namespace zorb::chat
