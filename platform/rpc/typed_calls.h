// Typed calls on any protocol-buffer message type, over a `ProtocolClient`.
//
// These are the only calls the generated service clients make. Requests are
// encoded here and responses decoded here, once: the reply's check decodes
// it and keeps the response. A response that does not decode completes the
// call with an `RpcError` of code internal, as soon as it is read, and
// cancels the call.
//
//   rpc::unary<Conversation>(*client, "/zorb_api.Chat/GetConversation",
//       rpc::Idempotency::IDEMPOTENCY_UNKNOWN, request, headers,
//       [](rpc::UnaryResult<Conversation> r) { ... });
//   // The call starts at once; the task gives its result when awaited.
//   rpc::UnaryTask<Conversation> t = rpc::unaryAsync<Conversation>(...same minus completion...);
//   auto s = rpc::serverStream<Req, Resp>(*client, path, headers, onResult);
//   auto q = rpc::serverStreamSequence<Req, Resp>(*client, path, headers);
//
// Threading: as the underlying `ProtocolClient`; callbacks run on its delivery
// threads.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rpc/message_codec.h"
#include "platform/rpc/protocol_client.h"
#include "platform/rpc/server_stream.h"
#include "platform/rpc/server_stream_sequence.h"
#include "platform/rpc/unary_call.h"

namespace zorb::rpc {

// The awaitable form's type; generated clients name it rather than the class.
template <class Resp>
using UnaryTask = runtime::Task<UnaryResult<Resp>>;

namespace detail {

// The response as the reply's check decoded it, so that a reply is decoded
// once. It is used only for the very bytes the call completes with (an
// interceptor may have changed them); the check may run on another thread
// than the completion.
template <class Resp>
struct DecodedReply {
  std::mutex mutex;
  std::optional<Resp> message;  // guarded by mutex
  std::string bytes;            // what `message` was decoded from; guarded by mutex

  // The check of a typed call: the reply decodes, and is kept.
  static ProtocolClient::ReplyCheck checkFor(std::shared_ptr<DecodedReply> decoded) {
    return [decoded = std::move(decoded)](const std::string& bytes) -> std::optional<RpcError> {
      Resp message;
      if (!message.ParseFromString(bytes)) return decodeError<Resp>(bytes.size());
      std::lock_guard lock(decoded->mutex);
      decoded->message = std::move(message);
      decoded->bytes = bytes;
      return std::nullopt;
    };
  }

  // The typed result: the kept response when the check decoded these bytes,
  // else the reply decoded now (say, from a client that does not run checks).
  UnaryResult<Resp> result(RawUnaryResult raw) {
    if (raw.ok()) {
      std::optional<Resp> kept;
      {
        std::lock_guard lock(mutex);
        if (message && bytes == raw.message()) kept = std::exchange(message, std::nullopt);
      }
      if (kept) {
        return UnaryResult<Resp>::success(std::move(*kept), std::move(raw.headers), std::move(raw.trailers));
      }
    }
    return decodeUnaryResult<Resp>(std::move(raw));
  }
};

template <class Resp>
UnaryTask<Resp> awaitCall(UnaryCall call, std::shared_ptr<DecodedReply<Resp>> decoded) {
  RawUnaryResult raw = co_await call;
  co_return decoded ? decoded->result(std::move(raw)) : decodeUnaryResult<Resp>(std::move(raw));
}

}  // namespace detail

template <class Resp, class Req>
Cancelable unary(ProtocolClient& client, std::string_view path, Idempotency idempotency,
                 const Req& request, Headers headers,
                 std::function<void(UnaryResult<Resp>)> completion) {
  std::string bytes;
  if (!encodeMessage(request, bytes)) {
    completion(UnaryResult<Resp>::failure(encodeError<Req>()));
    return Cancelable();
  }
  auto decoded = std::make_shared<detail::DecodedReply<Resp>>();
  auto check = detail::DecodedReply<Resp>::checkFor(decoded);
  return client.unaryChecked(path, idempotency, std::move(bytes), std::move(headers), std::move(check),
                             [decoded = std::move(decoded), completion = std::move(completion)](RawUnaryResult raw) {
                               completion(decoded->result(std::move(raw)));
                             });
}

// The answer waits in the call, undecoded, until the task takes it: the
// waiting is the same code for every response type.
template <class Resp, class Req>
UnaryTask<Resp> unaryAsync(ProtocolClient& client, std::string_view path, Idempotency idempotency,
                           const Req& request, Headers headers) {
  std::string bytes;
  if (!encodeMessage(request, bytes)) {
    return detail::awaitCall<Resp>(UnaryCall::failed(encodeError<Req>()), nullptr);
  }
  auto decoded = std::make_shared<detail::DecodedReply<Resp>>();
  auto check = detail::DecodedReply<Resp>::checkFor(decoded);
  return detail::awaitCall<Resp>(
      UnaryCall::start(client, path, idempotency, std::move(bytes), std::move(headers), std::move(check)),
      std::move(decoded));
}

template <class Req, class Resp>
ServerStream<Req, Resp> serverStream(ProtocolClient& client, std::string_view path, Headers headers,
                                     std::function<void(StreamResult<Resp>)> onResult) {
  return ServerStream<Req, Resp>::open(client, path, std::move(headers), std::move(onResult));
}

template <class Req, class Resp>
std::shared_ptr<ServerStreamSequence<Req, Resp>> serverStreamSequence(ProtocolClient& client,
                                                                      std::string_view path,
                                                                      Headers headers) {
  return ServerStreamSequence<Req, Resp>::open(client, path, std::move(headers));
}

}  // namespace zorb::rpc
