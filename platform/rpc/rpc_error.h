// The error value of a failed RPC call.
//
// Carries the status code, the server's (or transport's) message when there is
// one, the status details the server attached, and the metadata of the response
// (its headers and trailers merged, lower-case names). When the failure was an
// HTTP response without a gRPC status, `httpStatus` holds that status text
// ("503") so callers can tell client errors (4xx) from the rest.
//
// A plain value: copyable, usable from any thread.
//
//   rpc::RpcError e{rpc::Code::unavailable, "not connected"};
//   e.description();   // "RpcError(code: unavailable, message: not connected)"
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/rpc/code.h"
#include "platform/rpc/headers.h"

namespace zorb::rpc {

// One entry of the status details: a protocol-buffer Any (type URL and the
// serialized message).
struct ErrorDetail {
  std::string typeUrl;
  std::string value;
  bool operator==(const ErrorDetail&) const = default;
};

struct RpcError {
  Code code = Code::unknown;
  std::optional<std::string> message;
  std::vector<ErrorDetail> details;
  Headers metadata;
  // Text of the HTTP status of a response that carried no gRPC status.
  std::optional<std::string> httpStatus;
  // Description of the lower-level failure behind this error, when known.
  std::optional<std::string> cause;

  RpcError() = default;
  RpcError(Code c, std::optional<std::string> m = std::nullopt) : code(c), message(std::move(m)) {}

  // Every field in one line, for logs and analytics.
  std::string description() const;

  bool operator==(const RpcError&) const = default;
};

}  // namespace zorb::rpc
