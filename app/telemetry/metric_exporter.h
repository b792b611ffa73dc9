// Where the periodic metric reader sends what it collected.
//
// Threading: the reader never overlaps its calls.
// Example:
//   bool ok = exporter.exportMetrics(provider->collect());
#pragma once

#include <vector>

#include "app/telemetry/metric_data.h"

namespace zorb::telemetry {

class MetricExporter {
 public:
  virtual ~MetricExporter() = default;
  // True when the receiver took the metrics.
  virtual bool exportMetrics(const std::vector<MetricData>& metrics) = 0;
  virtual void shutdown() = 0;
};

}  // namespace zorb::telemetry
