/*
 * Builds the one configuration the app starts with and reads its collector variant back, as
 * request headers for the exporters and as text for people. Both readers test for the direct
 * endpoint first and treat anything else as a collector.
 */
#include "app/telemetry/chronosphere_configuration.h"

namespace zorb::telemetry {

std::vector<std::pair<std::string, std::string>> exportHeaders(const CollectorConfiguration& collector) {
  if (const auto* direct = std::get_if<DirectEndpoint>(&collector)) return {{"API-Token", direct->apiToken}};
  return {};
}

std::string describeCollector(const CollectorConfiguration& collector) {
  if (const auto* direct = std::get_if<DirectEndpoint>(&collector)) {
    return "direct " + direct->host + ":" + std::to_string(direct->port) + " (API-Token: <redacted>)";
  }
  const auto& c = std::get<CollectorEndpoint>(collector);
  return std::string("collector ") + c.host + ":" + std::to_string(c.port) + (c.isInsecure ? " (plaintext)" : " (TLS)");
}

ChronosphereConfiguration appTelemetryConfiguration(const TelemetrySettings& settings) {
  ChronosphereConfiguration config;
  config.serviceName = "ZorbApp-iOS";
  config.isAutomaticNetworkInstrumentationEnabled = false;
  config.collector = DirectEndpoint{settings.apiToken, settings.collectorHost, 443};
  // Filled by position: time-out, queue size, batch size, interval, sampler, disk cache on,
  // console logging off.
  config.spanExportOptions = {10.0, 2048, 512, 5.0,
                              std::make_shared<ParentBasedSampler>(std::make_shared<AlwaysOnSampler>()), true, false};
  // Here the interval comes before the time-out, the reverse of the span options; both are
  // doubles, so a swap would still compile.
  config.metricExportOptions = {5.0, 10.0, true};
  return config;
}

}  // namespace zorb::telemetry
