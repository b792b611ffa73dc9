// A span exporter and a metric exporter that keep what they are given, for
// tests that look at spans and metrics without a collector.
#pragma once

#include <mutex>
#include <vector>

#include "app/telemetry/metric_exporter.h"
#include "app/telemetry/span_exporter.h"

namespace zorb::telemetry::testing {

class RecordingSpanExporter : public SpanExporter {
 public:
  bool exportSpans(const std::vector<SpanData>& spans, std::optional<double>) override {
    std::lock_guard lock(mutex);
    batches.push_back(spans);
    return true;
  }
  bool flush(std::optional<double>) override { return true; }
  void shutdown(std::optional<double>) override { shutDown = true; }

  std::vector<SpanData> spans() {
    std::lock_guard lock(mutex);
    std::vector<SpanData> all;
    for (const auto& b : batches) all.insert(all.end(), b.begin(), b.end());
    return all;
  }
  std::mutex mutex;
  std::vector<std::vector<SpanData>> batches;
  bool shutDown = false;
};

class RecordingMetricExporter : public MetricExporter {
 public:
  bool exportMetrics(const std::vector<MetricData>& metrics) override {
    exports.push_back(metrics);
    return true;
  }
  void shutdown() override { shutDown = true; }
  std::vector<std::vector<MetricData>> exports;
  bool shutDown = false;
};

}  // namespace zorb::telemetry::testing
