// Turns what gRPC C++ reports for a finished call into this layer's values.
//
// Internal to the gRPC protocol client; pure functions, any thread.
#pragma once

#include <grpcpp/grpcpp.h>

#include <map>
#include <optional>
#include <string>

#include "platform/rpc/headers.h"
#include "platform/rpc/rpc_error.h"

namespace zorb::rpc {

Headers headersFromMetadata(const std::multimap<grpc::string_ref, grpc::string_ref>& metadata);

struct FailureContext {
  Headers headers;        // response headers received (empty when none)
  Headers trailers;       // trailers received
  bool receivedHeaders = false;
  bool channelConnected = true;  // the channel was ready when the call failed
};

// The error of a failed call. An unavailable status on a call that never got a
// response while the channel was not connected carries the message
// "not connected: " followed by gRPC's text. An HTTP status answered without
// a gRPC status keeps its status text in `httpStatus`.
RpcError errorFromStatus(const grpc::Status& status, const FailureContext& context);

// The HTTP status gRPC C++ names in the message of a response that had no gRPC
// status ("Received http2 header with status: 503" -> "503").
std::optional<std::string> httpStatusFromMessage(const std::string& message);

// Parses serialized google.rpc.Status details into their Any entries.
std::vector<ErrorDetail> detailsFromStatusBytes(const std::string& bytes);

}  // namespace zorb::rpc
