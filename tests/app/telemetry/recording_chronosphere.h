// A telemetry client that records the metrics it is given.
#pragma once

#include <string>
#include <vector>

#include "app/telemetry/chronosphere_protocol.h"

namespace zorb::telemetry::testing {

// Overrides the two metric calls and inherits the rest from the no-op client, so spans and user
// changes leave no record.
class RecordingChronosphere : public NoOpChronosphere {
 public:
  struct Metric {
    std::string kind;
    std::string name;
    // Counters are widened to double to share the field; whole numbers stay exact up to 2^53.
    double value;
  };
  void recordCounter(const std::string& name, std::int64_t value) override {
    metrics.push_back({"counter", name, static_cast<double>(value)});
  }
  void recordHistogram(const std::string& name, double value) override {
    metrics.push_back({"histogram", name, value});
  }
  std::vector<Metric> metrics;
};

}  // namespace zorb::telemetry::testing
