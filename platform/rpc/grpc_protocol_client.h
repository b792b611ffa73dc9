// The app's RPC client on gRPC C++: one HTTP/2 channel to one server, unary
// calls and server streams by path on serialized messages.
//
// Requests go out uncompressed; gzip-compressed responses are accepted. Header
// names are sent lower-case; a header that HTTP/2 cannot carry fails the call
// with invalid-argument before anything is sent. `unary` makes gRPC's own
// unary call, whose reply is taken once the server has ended the call (a
// server that answers with more than one message leaves it to its deadline).
// `unaryChecked` makes the same call, its reply checked on its way by the
// channel's relay: a second reply message, or one its check rejects, fails
// the call with internal at once and cancels it (grpc_unary_call.h). A message whose length prefix
// announces more than `maxReceiveMessageSize` fails its call with
// resource-exhausted as soon as the prefix arrives, and the call is
// cancelled (message_limit_relay.h). Every failure (transport, status,
// deadline, oversized message) arrives as an `RpcError` with its code;
// a call that cannot reach the server fails with unavailable and a message
// beginning "not connected".
//
// Threading: every method may be called from any thread; completions and
// stream results run on gRPC's callback threads. Ownership: each instance has
// its own channel; calls in flight keep the channel alive after the client is
// destroyed and finish on it.
//
//   rpc::GrpcClientConfig config{.host = "https://api.example.com", .port = 443};
//   auto client = std::make_shared<rpc::GrpcProtocolClient>(config);
#pragma once

#include <memory>

#include "platform/rpc/grpc_client_config.h"
#include "platform/rpc/protocol_client.h"

namespace zorb::rpc {

class GrpcProtocolClient : public ProtocolClient {
 public:
  explicit GrpcProtocolClient(GrpcClientConfig config);
  ~GrpcProtocolClient() override;

  Cancelable unary(std::string_view path, Idempotency idempotency, std::string requestBytes,
                   Headers headers, UnaryCompletion completion) override;
  Cancelable unaryChecked(std::string_view path, Idempotency idempotency,
                          std::string requestBytes, Headers headers, ReplyCheck check,
                          UnaryCompletion completion) override;

  std::shared_ptr<RawServerStream> serverStream(std::string_view path, Headers headers,
                                                StreamHandler onResult) override;

  const GrpcClientConfig& config() const;

  struct Channel;

 private:
  std::shared_ptr<Channel> channel_;
};

}  // namespace zorb::rpc
