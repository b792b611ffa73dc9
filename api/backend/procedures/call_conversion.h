// Turning the result of one unary RPC into an operation's outcome: a failed
// reply gives its RPC error; a successful one goes through `convert`, which
// may itself fail (with a message error).
//
//   return convertCall<std::string>(client->createConversation(req, h),
//       [](const zorb_api::Conversation& c) { return ok(c.conversation_id()); });
#pragma once

#include "api/backend/tracked_call.h"

namespace zorb::backend {

template <class T>
CallOutcome<T> ok(T value) {
  return CallOutcome<T>(std::in_place, std::move(value));
}

template <class T>
CallOutcome<T> failure(BackendError error) {
  return CallOutcome<T>(std::move(error));
}

// The failure of a reply that left a field the app cannot do without empty
// (a server answering with an empty OK): an internal error naming the field.
inline rpc::RpcError emptyFieldError(std::string_view procedure, std::string_view field) {
  return rpc::RpcError(rpc::Code::internal,
                       "the reply to " + std::string(procedure) + " left " + std::string(field) + " empty");
}

template <class To, class Resp, class Fn>
runtime::Task<CallOutcome<To>> convertCall(rpc::UnaryTask<Resp> task, Fn convert) {
  rpc::UnaryResult<Resp> result = co_await std::move(task);
  if (!result.ok()) co_return failure<To>(BackendError(result.error()));
  co_return convert(result.message());
}

}  // namespace zorb::backend
