// The app's RPC client as its callers see it: unary calls and server streams by
// path, on serialized messages, with header maps.
//
// Implementations own the transport (`GrpcProtocolClient`) or wrap another
// client. Every method may be called from any thread. Completions and stream
// results run on the client's own delivery threads; results of one stream are
// delivered one at a time, in order. Every unary completion runs exactly once,
// also when the call is cancelled (code canceled) or the client goes away.
//
// Typed calls on protocol-buffer messages are in typed_calls.h.
//
//   auto c = client->unary("/zorb_api.Chat/GetConversation",
//                          rpc::Idempotency::IDEMPOTENCY_UNKNOWN, bytes, headers,
//                          [](rpc::RawUnaryResult r) { ... });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rpc/cancelable.h"
#include "platform/rpc/headers.h"
#include "platform/rpc/idempotency.h"
#include "platform/rpc/raw_server_stream.h"
#include "platform/rpc/stream_result.h"
#include "platform/rpc/unary_result.h"

namespace zorb::rpc {

class ProtocolClient {
 public:
  using UnaryCompletion = std::function<void(RawUnaryResult)>;
  using StreamHandler = std::function<void(RawStreamResult)>;
  // Looks at a reply message as it arrives; an error ends the call at once.
  using ReplyCheck = std::function<std::optional<RpcError>(const std::string&)>;

  virtual ~ProtocolClient() = default;

  // A unary call for callers that need only the reply: the completion gets it
  // once the server has ended the call.
  virtual Cancelable unary(std::string_view path, Idempotency idempotency,
                           std::string requestBytes, Headers headers,
                           UnaryCompletion completion) = 0;

  // As `unary`, but each reply message goes through `check` as soon as it is
  // read: an error it returns completes the call with that error and cancels
  // it, without waiting for the server to end the call (also with no check, a
  // second reply message fails the call so). Clients that cannot look at a
  // reply before the call ends make a plain unary call.
  virtual Cancelable unaryChecked(std::string_view path, Idempotency idempotency,
                                  std::string requestBytes, Headers headers, ReplyCheck check,
                                  UnaryCompletion completion) {
    (void)check;
    return unary(path, idempotency, std::move(requestBytes), std::move(headers),
                 std::move(completion));
  }

  // Opens a server stream; nothing goes on the wire before `send`.
  virtual std::shared_ptr<RawServerStream> serverStream(std::string_view path, Headers headers,
                                                        StreamHandler onResult) = 0;
};

}  // namespace zorb::rpc
