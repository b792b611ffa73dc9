// One server stream on a gRPC channel: the reactor that drives the call and the
// handle its caller holds. Internal to this library.
//
// The request is sent with the last-write flag; results are read one at a time,
// and the next read starts only after the previous result has been delivered,
// so results reach the handler in order and nothing queues up inside the
// client. A hold keeps gRPC from finishing the call before every result read
// has been delivered, so the completion always comes last.
#pragma once

#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>

#include <memory>
#include <mutex>

#include "platform/rpc/grpc_channel.h"
#include "platform/rpc/interceptor_chain.h"

namespace zorb::rpc {

class GrpcStreamCall : public grpc::ClientBidiReactor<grpc::ByteBuffer, grpc::ByteBuffer>,
                       public std::enable_shared_from_this<GrpcStreamCall> {
 public:
  static std::shared_ptr<RawServerStream> open(std::shared_ptr<GrpcProtocolClient::Channel> channel,
                                               std::string path, Headers headers,
                                               ProtocolClient::StreamHandler handler);

  GrpcStreamCall(std::shared_ptr<GrpcProtocolClient::Channel> channel, std::string path,
                 Headers headers, ProtocolClient::StreamHandler handler);

  std::optional<RpcError> send(std::string bytes);
  void cancel();

  void OnReadInitialMetadataDone(bool ok) override;
  void OnReadDone(bool ok) override;
  void OnDone(const grpc::Status& status) override;

 private:
  enum class Phase { idle, preparing, running, finished };

  void startCall(std::string message);
  // Runs a result through the interceptors and the handler, then `then`.
  void deliver(RawStreamResult result, std::function<void()> then);
  void handOver(RawStreamResult result, const std::function<void()>& then);
  // Delivers an error completion made by this layer and stops the call.
  void endWithError(RpcError error, const std::function<void()>& then);
  // Ends a stream that never reached gRPC with an error completion.
  void failBeforeStart(RpcError error);
  bool isCancelled();

  std::shared_ptr<GrpcProtocolClient::Channel> channel_;
  std::string path_;
  Headers headers_;
  ProtocolClient::StreamHandler handler_;
  InterceptorChain chain_;
  std::chrono::steady_clock::time_point started_;

  grpc::ClientContext context_;
  grpc::ByteBuffer request_;
  grpc::ByteBuffer response_;

  std::mutex mutex_;
  Phase phase_ = Phase::idle;
  bool cancelled_ = false;
  bool ended_ = false;
  bool receivedHeaders_ = false;
  // Keeps the call alive while gRPC runs it; released when it is done.
  std::shared_ptr<GrpcStreamCall> self_;
};

}  // namespace zorb::rpc
