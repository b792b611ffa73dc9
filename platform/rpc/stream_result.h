// One result of a server stream: the response headers, one message, or the
// completion (status code, the error when the code is not ok, trailers).
//
// A stream delivers at most one headers result first, then messages, then
// exactly one completion, unless the caller cancels it. `RawStreamResult`
// carries serialized messages; typed streams deliver `StreamResult<Message>`.
//
//   if (auto* m = r.message()) render(*m);
//   else if (auto* c = r.completion()) finish(c->error);
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/rpc/code.h"
#include "platform/rpc/headers.h"
#include "platform/rpc/rpc_error.h"

namespace zorb::rpc {

struct StreamHeaders {
  Headers headers;
};

struct StreamCompletion {
  Code code = Code::ok;
  std::optional<RpcError> error;  // set exactly when code is not ok
  Headers trailers;
};

template <class T>
struct StreamResult {
  std::variant<StreamHeaders, T, StreamCompletion> value;

  const Headers* headers() const {
    auto* h = std::get_if<StreamHeaders>(&value);
    return h ? &h->headers : nullptr;
  }
  const T* message() const { return std::get_if<T>(&value); }
  T* message() { return std::get_if<T>(&value); }
  const StreamCompletion* completion() const { return std::get_if<StreamCompletion>(&value); }

  static StreamResult ofHeaders(Headers h) { return StreamResult{StreamHeaders{std::move(h)}}; }
  static StreamResult ofMessage(T m) { return StreamResult{std::move(m)}; }
  static StreamResult ofCompletion(StreamCompletion c) { return StreamResult{std::move(c)}; }
};

using RawStreamResult = StreamResult<std::string>;

}  // namespace zorb::rpc
