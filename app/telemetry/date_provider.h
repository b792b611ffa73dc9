// Where the telemetry client reads the current time: seconds since
// 1970-01-01 00:00 UTC. The network-corrected clock implements it for the
// app; `WallClockDateProvider` reads a runtime clock's wall time as it is.
//
// Threading: `now` may be called from any thread.
// Example:
//   WallClockDateProvider dates(clock);
//   double t = dates.now();
#pragma once

#include <chrono>

#include "platform/runtime/clock.h"

namespace zorb::telemetry {

class DateProviderProtocol {
 public:
  virtual ~DateProviderProtocol() = default;
  virtual double now() const = 0;
};

class WallClockDateProvider final : public DateProviderProtocol {
 public:
  explicit WallClockDateProvider(const runtime::Clock& clock) : clock_(clock) {}
  double now() const override {
    return std::chrono::duration<double>(clock_.wallNow().time_since_epoch()).count();
  }

 private:
  const runtime::Clock& clock_;
};

}  // namespace zorb::telemetry
