// Turns serialized results into typed ones for any protocol-buffer message type
// (anything with `SerializeToString` and `ParseFromString`).
//
// A message that does not decode becomes an `RpcError` with code internal and a
// message naming the type, never an exception or a crash. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/rpc/stream_result.h"
#include "platform/rpc/unary_result.h"

namespace zorb::rpc {

template <class M>
std::string messageTypeName() {
  if constexpr (requires { M::default_instance().GetTypeName(); }) {
    return std::string(M::default_instance().GetTypeName());
  } else {
    return typeid(M).name();
  }
}

template <class M>
RpcError decodeError(std::size_t size) {
  return RpcError(Code::internal, "failed to decode response message of type " +
                                      messageTypeName<M>() + " (" + std::to_string(size) +
                                      " bytes)");
}

template <class M>
RpcError encodeError() {
  return RpcError(Code::internal, "failed to encode request message of type " +
                                      messageTypeName<M>());
}

// The decode error for bytes that do not decode as an `M`, if they do not.
template <class M>
std::optional<RpcError> checkDecodes(const std::string& bytes) {
  M message;
  if (message.ParseFromString(bytes)) return std::nullopt;
  return decodeError<M>(bytes.size());
}

template <class M>
bool encodeMessage(const M& message, std::string& out) {
  return message.SerializeToString(&out);
}

template <class M>
UnaryResult<M> decodeUnaryResult(RawUnaryResult raw) {
  if (!raw.ok()) {
    return UnaryResult<M>::failure(std::get<RpcError>(std::move(raw.result)), std::move(raw.headers),
                                   std::move(raw.trailers));
  }
  M message;
  const std::string& bytes = raw.message();
  if (!message.ParseFromString(bytes)) {
    RpcError error = decodeError<M>(bytes.size());
    error.metadata = raw.headers;
    for (auto& [k, v] : raw.trailers) error.metadata[k] = v;
    return UnaryResult<M>::failure(std::move(error), std::move(raw.headers), std::move(raw.trailers));
  }
  return UnaryResult<M>::success(std::move(message), std::move(raw.headers), std::move(raw.trailers));
}

// Decodes one stream result; a message that does not decode turns into a
// completion with code internal (the caller then ends the stream).
template <class M>
StreamResult<M> decodeStreamResult(RawStreamResult raw) {
  if (auto* h = std::get_if<StreamHeaders>(&raw.value)) {
    return StreamResult<M>::ofHeaders(std::move(h->headers));
  }
  if (auto* c = std::get_if<StreamCompletion>(&raw.value)) {
    return StreamResult<M>::ofCompletion(std::move(*c));
  }
  const std::string& bytes = std::get<std::string>(raw.value);
  M message;
  if (!message.ParseFromString(bytes)) {
    RpcError error = decodeError<M>(bytes.size());
    return StreamResult<M>::ofCompletion(StreamCompletion{Code::internal, std::move(error), {}});
  }
  return StreamResult<M>::ofMessage(std::move(message));
}

}  // namespace zorb::rpc
