// Sends collected metrics to the collector as one OTLP metrics export call,
// with the configured headers, waiting for the answer on the calling thread
// up to the channel's time-out.
//
// Threading: `exportMetrics` blocks its caller (the reader's worker).
// Ownership: shares the channel; shutdown lets it go.
// Example:
//   OtlpMetricExporter exporter(makeCollectorChannel(config, {10s}), exportHeaders(config.collector));
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/telemetry/metric_exporter.h"
#include "platform/rpc/protocol_client.h"

namespace zorb::telemetry {

class OtlpMetricExporter final : public MetricExporter {
 public:
  OtlpMetricExporter(std::shared_ptr<rpc::ProtocolClient> channel,
                     std::vector<std::pair<std::string, std::string>> headers);

  bool exportMetrics(const std::vector<MetricData>& metrics) override;
  void shutdown() override;

  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }

 private:
  std::vector<std::pair<std::string, std::string>> headers_;
  std::mutex mutex_;
  std::shared_ptr<rpc::ProtocolClient> channel_;
};

}  // namespace zorb::telemetry
