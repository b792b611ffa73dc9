/*
 * Sends a batch of metrics as one call and turns the asynchronous answer into a blocking true or
 * false. After shutdown() the channel is gone and further exports return false at once.
 */
#include "app/telemetry/otlp_metric_exporter.h"

#include <future>

#include "app/telemetry/otlp_conversion.h"
#include "opentelemetry.proto.collector.metrics.v1/metrics_service.zorb.h"

namespace zorb::telemetry {

namespace metrics_collector = opentelemetry::proto::collector::metrics::v1;

OtlpMetricExporter::OtlpMetricExporter(std::shared_ptr<rpc::ProtocolClient> channel,
                                       std::vector<std::pair<std::string, std::string>> headers)
    : headers_(std::move(headers)), channel_(std::move(channel)) {}

bool OtlpMetricExporter::exportMetrics(const std::vector<MetricData>& metrics) {
  std::shared_ptr<rpc::ProtocolClient> channel;
  {
    // The lock covers only the copy, so shutdown() need not wait for a call in progress, and the
    // copy keeps the channel alive until that call ends.
    std::lock_guard lock(mutex_);
    channel = channel_;
  }
  if (!channel) return false;
  rpc::Headers headers;
  // A repeated name gathers several values instead of overwriting.
  for (const auto& [name, value] : headers_) headers[name].push_back(value);
  auto done = std::make_shared<std::promise<bool>>();
  auto answered = done->get_future();
  metrics_collector::MetricsServiceClient client(channel);
  // The channel's time-out ends the call, so the wait is bounded.
  client.export_(otlpMetricsRequest(metrics), std::move(headers),
                 [done](auto result) { done->set_value(result.ok()); });
  return answered.get();
}

void OtlpMetricExporter::shutdown() {
  std::lock_guard lock(mutex_);
  channel_.reset();
}

}  // namespace zorb::telemetry
