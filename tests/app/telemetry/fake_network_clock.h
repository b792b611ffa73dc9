// The network clock of a test: every synchronisation answers at once with
// the offset it is given (none: a failed synchronisation).
#pragma once

#include <string>

#include "app/telemetry/chronosphere_ntp_provider.h"

namespace zorb::telemetry::testing {

class FakeNetworkClock : public ClockWrapperProtocol {
 public:
  std::optional<double> now() const override { return std::nullopt; }
  void synchronize(const std::string& pool, int samples, Completion completion) override {
    ++syncs;
    lastPool = pool;
    lastSamples = samples;
    completion(std::nullopt, offset);
  }
  std::optional<double> offset;
  int syncs = 0;
  std::string lastPool;
  int lastSamples = 0;
};

}  // namespace zorb::telemetry::testing
