// A telemetry client that records the metrics it is given, registered for
// the life of a test.
#pragma once

#include <string>
#include <vector>

#include "app/telemetry/chronosphere_registry.h"

namespace zorb::telemetry::testing {

class RecordingChronosphere : public NoOpChronosphere {
 public:
  struct Metric {
    std::string kind;
    std::string name;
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

// Registers a recording client and takes it out again at scope exit.
class RegisteredRecorder {
 public:
  RegisteredRecorder() : client_(std::make_shared<RecordingChronosphere>()) {
    ChronosphereRegistry::take();
    ChronosphereRegistry::registerClient(client_);
  }
  ~RegisteredRecorder() { ChronosphereRegistry::take(); }
  RecordingChronosphere& operator*() { return *client_; }
  RecordingChronosphere* operator->() { return client_.get(); }

 private:
  std::shared_ptr<RecordingChronosphere> client_;
};

}  // namespace zorb::telemetry::testing
