// The answer of a unary call: status code, response headers and trailers, and
// either the response message or the error.
//
// `RawUnaryResult` carries the serialized response bytes; the typed calls turn it
// into `UnaryResult<Message>`. A plain value; move it between threads freely.
//
//   void done(rpc::UnaryResult<Conversation> r) {
//     if (r.ok()) use(r.message()); else report(r.error());
//   }
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "platform/rpc/code.h"
#include "platform/rpc/headers.h"
#include "platform/rpc/rpc_error.h"
#include "platform/runtime/check.h"

namespace zorb::rpc {

template <class T>
struct UnaryResult {
  Code code = Code::unknown;
  Headers headers;
  Headers trailers;
  // The response message when `code` is ok, the error otherwise.
  std::variant<T, RpcError> result = RpcError{};

  bool ok() const { return std::holds_alternative<T>(result); }
  const T& message() const& { ZORB_DCHECK(ok()); return std::get<T>(result); }
  T& message() & { ZORB_DCHECK(ok()); return std::get<T>(result); }
  T&& message() && { ZORB_DCHECK(ok()); return std::get<T>(std::move(result)); }
  const RpcError& error() const { ZORB_DCHECK(!ok()); return std::get<RpcError>(result); }

  static UnaryResult success(T message, Headers headers = {}, Headers trailers = {}) {
    return UnaryResult{Code::ok, std::move(headers), std::move(trailers), std::move(message)};
  }
  static UnaryResult failure(RpcError error, Headers headers = {}, Headers trailers = {}) {
    Code c = error.code;
    return UnaryResult{c, std::move(headers), std::move(trailers), std::move(error)};
  }
};

using RawUnaryResult = UnaryResult<std::string>;

}  // namespace zorb::rpc
