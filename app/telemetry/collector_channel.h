// The gRPC connection to the telemetry collector: TLS for the direct
// endpoint and for a collector unless it is marked insecure (then
// plaintext). Each call makes a connection of its own, so metrics and spans
// travel apart.
//
// Threading: any thread.
// Example:
//   auto channel = makeCollectorChannel(config, {});
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/chronosphere_configuration.h"
#include "platform/rpc/grpc_protocol_client.h"

namespace zorb::telemetry {

struct CollectorChannelOptions {
  // The longest a call may run before the channel ends it.
  std::chrono::milliseconds requestTimeout = std::chrono::hours(24);
  // A PEM certificate trusted besides the system's roots (a setting, for a
  // collector with a private certificate).
  std::optional<std::string> trustedCertificatePem;
};

// The exporters' user agent.
inline constexpr const char* kExporterUserAgent = "OTel-OTLP-Exporter-Zorb/1.0.0";

std::shared_ptr<rpc::GrpcProtocolClient> makeCollectorChannel(const ChronosphereConfiguration& configuration,
                                                              const CollectorChannelOptions& options);

}  // namespace zorb::telemetry
