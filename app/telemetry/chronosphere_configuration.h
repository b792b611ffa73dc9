// The telemetry client's configuration: service name, where telemetry goes
// (a collector, or the service's own ingest endpoint with an API token), and
// the span and metric export settings. Built once at start-up from the
// app's settings (its telemetry token and collector host), never literals.
//
// The API token is a secret: `describeCollector` never prints it.
//
// Threading: immutable values.
// Example:
//   auto config = appTelemetryConfiguration({.apiToken = token, .collectorHost = host});
//   auto headers = exportHeaders(config.collector);  // {"API-Token", token}
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/telemetry/sampler.h"

namespace zorb::telemetry {

struct CollectorEndpoint {  // an OpenTelemetry collector, no token
  std::string host;
  int port = 4317;
  bool isInsecure = false;  // plaintext when true, TLS otherwise
};

struct DirectEndpoint {  // the service's own ingest endpoint, always TLS
  std::string apiToken;
  std::string host;
  int port = 443;
};

using CollectorConfiguration = std::variant<CollectorEndpoint, DirectEndpoint>;


struct SpanExportConfiguration {
  double timeout = 10;
  int maxQueueSize = 2048;
  int maxBatchSize = 512;
  double interval = 5;
  std::shared_ptr<Sampler> sampler;  // the tracer provider's; parent-based always-on when null
  bool isDiskCacheEnabled = false;
  bool isConsoleLoggingEnabled = false;
};

struct MetricExportConfiguration {
  double interval = 5;
  double timeout = 10;
  bool isUsageCollectionEnabled = false;
};

struct ChronosphereConfiguration {
  std::string serviceName;
  bool isAutomaticNetworkInstrumentationEnabled = false;
  CollectorConfiguration collector;
  SpanExportConfiguration spanExportOptions;
  MetricExportConfiguration metricExportOptions;
};

// The request headers of every export: ("API-Token", token) for the direct
// endpoint, none for a collector.
std::vector<std::pair<std::string, std::string>> exportHeaders(const CollectorConfiguration& collector);
// "host:port" with the mode, the token shown as "<redacted>".
std::string describeCollector(const CollectorConfiguration& collector);

// The telemetry API's token and the collector's host (empty: telemetry is off).
struct TelemetrySettings {
  std::string apiToken;
  std::string collectorHost;
};

// The configuration the app starts with.
ChronosphereConfiguration appTelemetryConfiguration(const TelemetrySettings& settings);

}  // namespace zorb::telemetry
