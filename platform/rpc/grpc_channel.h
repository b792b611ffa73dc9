// The channel shared by the calls of one `GrpcProtocolClient`, and helpers the
// two call kinds share. Internal to this library.
#pragma once

#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>

#include <optional>
#include <string>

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
