/*
 * Translates the collector variant and the channel options into a gRPC client configuration and
 * makes a new client from it. The API token is not set here; it travels in the headers from
 * exportHeaders.
 */
#include "app/telemetry/collector_channel.h"

namespace zorb::telemetry {

std::shared_ptr<rpc::GrpcProtocolClient> makeCollectorChannel(const ChronosphereConfiguration& configuration,
                                                              const CollectorChannelOptions& options) {
  rpc::GrpcClientConfig config;
  if (const auto* direct = std::get_if<DirectEndpoint>(&configuration.collector)) {
    config.host = "https://" + direct->host;
    config.port = direct->port;
  } else {
    const auto& collector = std::get<CollectorEndpoint>(configuration.collector);
    config.host = (collector.isInsecure ? "http://" : "https://") + collector.host;
    config.port = collector.port;
  }
  config.requestTimeout = options.requestTimeout;
  config.extraRootCertificatePem = options.trustedCertificatePem;
  config.userAgent = kExporterUserAgent;
  return std::make_shared<rpc::GrpcProtocolClient>(std::move(config));
}

}  // namespace zorb::telemetry
