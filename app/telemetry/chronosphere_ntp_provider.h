// The telemetry client's network-corrected clock: the device's wall clock
// plus the offset of the last successful synchronisation with the time
// server pool (a setting: ZORB_NTP_POOL). Until one succeeds, device time.
//
// Threading: `now` may be called from any thread; `synchronize` blocks its
// caller (run it off the main loop) and writes the sync lines to the system
// log.
// Ownership: borrows the clock.
// Example:
//   ChronosphereNTPProvider ntp(RealClock::shared(), poolHostFromEnvironment());
//   pool.post([&] { ntp.synchronize(); });
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ntp/sntp_client.h"
#include "platform/runtime/clock.h"

namespace zorb::telemetry {

class ChronosphereNTPProvider {
 public:
  ChronosphereNTPProvider(runtime::Clock& clock, std::string poolHost, std::uint16_t port = 123)
      : clock_(clock), poolHost_(std::move(poolHost)), port_(port) {}

  // Seconds since 1970, corrected when a synchronisation has succeeded.
  double now() const;
  std::optional<double> offset() const;
  // Four samples from the pool; keeps the offset when one answers.
  void synchronize();
  // Returning to the foreground resynchronises; resigning does nothing.
  void applicationWillEnterForeground() { synchronize(); }
  void applicationWillResignActive() {}

 private:
  runtime::Clock& clock_;
  std::string poolHost_;
  std::uint16_t port_;
  std::atomic<bool> synced_{false};
  std::atomic<double> offset_{0};
};

// The pool host from the environment (ZORB_NTP_POOL); empty when unset.
std::string ntpPoolHostFromEnvironment();

}  // namespace zorb::telemetry
