// The channel shared by the calls of one `GrpcProtocolClient`, and helpers the
// two call kinds share. Internal to this library.
#pragma once

#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>

#include <grpcpp/impl/rpc_method.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/rpc/grpc_protocol_client.h"
#include "platform/rpc/grpc_status_mapping.h"
#include "platform/rpc/message_limit_relay.h"

namespace zorb::rpc {

struct GrpcProtocolClient::Channel {
  explicit Channel(GrpcClientConfig c);

  GrpcClientConfig config;
  std::string urlBase;  // scheme, host and port, for interceptors
  // Between the channel and the server (see message_limit_relay.h); none
  // when it could not start, and the channel then goes to the server itself.
  std::unique_ptr<MessageLimitRelay> relay;
  std::shared_ptr<grpc::Channel> channel;
  grpc::GenericStub stub;
  static constexpr std::size_t kMaxMethods = 512;
  std::mutex methodsMutex;
  std::unordered_map<std::string, std::unique_ptr<grpc::internal::RpcMethod>> methods;  // guarded by methodsMutex

  // The unary method of `path`, registered with the channel (which then
  // keeps the path's wire form for every call); none past a bound on the
  // number of paths, whose calls go as the generic stub's.
  const grpc::internal::RpcMethod* unaryMethod(const std::string& path);

  bool connected() const {
    return channel->GetState(false) == GRPC_CHANNEL_READY && (!relay || relay->connected());
  }
};

// Adds the headers and the deadline to a call's context; the error when a
// header cannot be sent.
std::optional<RpcError> prepareContext(grpc::ClientContext& context, const Headers& headers,
                                       const GrpcClientConfig& config);

grpc::ByteBuffer toByteBuffer(const std::string& bytes);
std::string fromByteBuffer(const grpc::ByteBuffer& buffer);

RpcError interceptorDroppedError();

}  // namespace zorb::rpc
