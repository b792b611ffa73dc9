// How a `GrpcProtocolClient` reaches its server.
//
// `host` is a base address: "https://name" connects with TLS (the system's
// trusted roots, plus `extraRootCertificatePem` when given), "http://name" in
// plaintext; a host without a scheme uses TLS. A trailing "/" is ignored.
// A plain value.
//
//   rpc::GrpcClientConfig c;
//   c.host = "https://api.example.com";
//   c.port = rpc::portFromText(env.port);   // 443 unless a number
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rpc/interceptor.h"

namespace zorb::rpc {

struct GrpcClientConfig {
  std::string host;
  int port = 443;
  // Every call ends with deadline-exceeded when it runs longer.
  std::chrono::milliseconds requestTimeout = std::chrono::seconds(300);
  // A PEM certificate trusted in addition to the system's roots.
  std::optional<std::string> extraRootCertificatePem;
  // Larger incoming messages fail the call with resource-exhausted.
  std::size_t maxReceiveMessageSize = 4 * 1024 * 1024;
  // Sent at the front of the user agent of every call.
  std::string userAgent;
  std::vector<InterceptorFactory> interceptors;
};

// The port written in `text` as a decimal integer; 443 when the text is not one
// (empty, signs, other characters, or out of range).
int portFromText(std::string_view text);

// The parts of a base address.
struct HostAddress {
  bool tls = true;
  std::string name;  // host name without scheme or trailing "/"
};
HostAddress parseHost(std::string_view host);

}  // namespace zorb::rpc
