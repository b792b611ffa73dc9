// The unary calls of a gRPC channel. Internal to this library.
//
// A call goes as gRPC's own unary call: the request, the response headers,
// the reply and the status travel in one batch, and the reply is taken once
// the server has ended the call. That is all a plain call (no reply check)
// needs; a server that answers it with more than one message (or holds it
// open) leaves it to its deadline.
//
// A checked call must fail as soon as its reply cannot be used (one the
// check rejects, or a second message), also while the server still holds
// the call: gRPC only finishes a call once every message has been read. The
// channel's message-limit relay, which sees every reply message, does that
// for it (message_limit_relay.h): the call names its reply to the relay,
// which runs the check on the reply's message as it passes and resets the
// call at once when it refuses it; the call then ends with the relay's
// error. The check runs once, in the relay, unless the relay could not look
// at the message (compressed): the call then runs it on the reply once it
// has ended. Without a relay a checked call runs as gRPC's server-streaming
// call so that the reply is read, and checked, as it arrives; a reply that
// cannot be used completes the call with internal at once and cancels it.
//
// Every call runs the call's interceptors, adds the headers and the deadline,
// maps failures the same way, completes exactly once (also when cancelled)
// and keeps itself alive until gRPC is done with it.
//
// Threading: `start` and the returned handle may be used from any thread;
// completions run on gRPC's callback threads (or on the starting thread when
// the call fails before it is sent).
//
//   Cancelable c = GrpcUnaryCall::start(channel, path, bytes, headers,
//                                       /*checked=*/false, nullptr, done);
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/rpc/grpc_channel.h"
#include "platform/rpc/interceptor_chain.h"

namespace zorb::rpc {

class GrpcUnaryCall : public std::enable_shared_from_this<GrpcUnaryCall> {
 public:
  // Starts a plain call, or a checked one (`check` may be null: a checked
  // call fails at a second reply message also without one).
  static Cancelable start(std::shared_ptr<GrpcProtocolClient::Channel> channel, std::string path,
                          std::string requestBytes, Headers headers, bool checked,
                          ProtocolClient::ReplyCheck check, ProtocolClient::UnaryCompletion completion);

  virtual ~GrpcUnaryCall() = default;
  GrpcUnaryCall(const GrpcUnaryCall&) = delete;
  GrpcUnaryCall& operator=(const GrpcUnaryCall&) = delete;

  // Completes the call with canceled when it has not been sent yet, and
  // otherwise cancels it on the wire (gRPC then ends it with canceled, unless
  // its end was already there). A second call does nothing.
  void cancel();

 protected:
  GrpcUnaryCall(std::shared_ptr<GrpcProtocolClient::Channel> channel, std::string path,
                ProtocolClient::UnaryCompletion completion);

  // Puts the call on the wire: `context_` has its headers and deadline and
  // `request_` the message; `self_` holds the call until gRPC ends it.
  virtual void transmit() = 0;

  // Turns gRPC's end of the call into its result (`refused` when the reply
  // could not be used) and hands it through the interceptors to the
  // completion. Releases `self_`.
  void end(const grpc::Status& status, Headers headers, std::string reply,
           std::optional<RpcError> refused = std::nullopt);
  // Runs the completion once; later results are dropped.
  void finish(RawUnaryResult result);

  std::shared_ptr<GrpcProtocolClient::Channel> channel_;
  std::string path_;
  grpc::ClientContext context_;
  grpc::ByteBuffer request_;
  grpc::ByteBuffer response_;
  std::mutex mutex_;
  std::atomic<bool> finished_{false};
  // Keeps the call alive while gRPC runs it; released when gRPC is done.
  std::shared_ptr<GrpcUnaryCall> self_;

 private:
  // Runs the request through the interceptors, then sends it.
  void begin(std::string bytes, Headers headers);
  void send(OutgoingRequest request);

  ProtocolClient::UnaryCompletion completion_;
  InterceptorChain chain_;
  std::chrono::steady_clock::time_point started_;
  bool cancelled_ = false;  // guarded by mutex_
  bool sent_ = false;       // guarded by mutex_
};

}  // namespace zorb::rpc
