// The unary calls of a gRPC channel. Internal to this library.
//
// A call comes in one of two kinds, chosen when it starts:
// - a plain call is gRPC's own unary call: the request, the response headers,
//   the reply and the status travel in one batch, and the reply is looked at
//   once the server has ended the call. It is for callers that need only the
//   reply. A server that answers with more than one message (or holds the call
//   open) leaves such a call to its deadline.
// - a reading call runs as gRPC's server-streaming call so that the reply is
//   read as it arrives (the request still goes out in one batch with its
//   headers): gRPC only finishes a call once every message has been read, so
//   a reply that cannot be used (one the check rejects, or a second message)
//   would otherwise leave the call waiting for the server to end it or for
//   the deadline. Such a reply completes the call with internal at once and
//   cancels it.
//
// Both kinds run the call's interceptors, add the headers and the deadline,
// map failures the same way, complete exactly once (also when cancelled) and
// keep themselves alive until gRPC is done with them.
//
// Threading: `start` and the returned handle may be used from any thread;
// completions run on gRPC's callback threads (or on the starting thread when
// the call fails before it is sent).
//
//   Cancelable c = GrpcUnaryCall::start(channel, path, bytes, headers,
//                                       /*readAsItArrives=*/false, nullptr, done);
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "platform/rpc/grpc_channel.h"
#include "platform/rpc/interceptor_chain.h"

namespace zorb::rpc {

class GrpcUnaryCall : public std::enable_shared_from_this<GrpcUnaryCall> {
 public:
  // Starts one call of the kind `readAsItArrives` asks for; `check` is used by
  // reading calls only.
  static Cancelable start(std::shared_ptr<GrpcProtocolClient::Channel> channel, std::string path,
                          std::string requestBytes, Headers headers, bool readAsItArrives,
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

  // Turns gRPC's end of the call into its result and hands it through the
  // interceptors to the completion. Releases `self_`.
  void end(const grpc::Status& status, Headers headers, std::string reply);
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
