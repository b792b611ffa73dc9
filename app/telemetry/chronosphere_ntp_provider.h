// The telemetry client's network-corrected clock: the network clock's time
// once a synchronisation with the time server pool (the app's setting,
// handed in) has succeeded, the device's wall clock until then. It
// synchronises when asked and whenever the app returns to the foreground;
// each synchronisation ends with the "[NTP Sync]" lines in the system log.
//
// `NetworkClockWrapper` is the network clock: an SNTP client run on a
// background executor, keeping the offset of the last good answer.
//
// Threading: `now` from any thread; synchronisations run on the wrapper's
// executor and log there.
// Ownership: the provider shares its wrapper; the wrapper borrows the clock
// and executor, which must outlive it.
// Example:
//   auto wrapper = std::make_shared<NetworkClockWrapper>(RealClock::shared(), pool);
//   auto ntp = std::make_shared<ChronosphereNTPProvider>(wrapper, RealClock::shared(), "pool.ntp.example");
//   ntp->synchronize();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/application_state_listener.h"
#include "app/telemetry/date_provider.h"
#include "platform/runtime/executor.h"

namespace zorb::telemetry {

class ClockWrapperProtocol {
 public:
  // The server's time (seconds since 1970) when known, and the offset
  // (seconds, server minus device) when known.
  using Completion = std::function<void(std::optional<double> date, std::optional<double> offset)>;

  virtual ~ClockWrapperProtocol() = default;
  // Network-corrected time; none until a synchronisation has succeeded.
  virtual std::optional<double> now() const = 0;
  virtual void synchronize(const std::string& pool, int samples, Completion completion) = 0;
};

class NetworkClockWrapper final : public ClockWrapperProtocol {
 public:
  NetworkClockWrapper(runtime::Clock& clock, runtime::Executor& background, std::uint16_t port = 123);
  ~NetworkClockWrapper() override;

  std::optional<double> now() const override;
  // Queries the pool on the background executor; the completion runs there.
  void synchronize(const std::string& pool, int samples, Completion completion) override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class ChronosphereNTPProvider final : public DateProviderProtocol, public ApplicationStateListener {
 public:
  ChronosphereNTPProvider(std::shared_ptr<ClockWrapperProtocol> clock, const runtime::Clock& device,
                          std::string poolHost)
      : clock_(std::move(clock)), device_(device), poolHost_(std::move(poolHost)) {}

  double now() const override;
  // Four samples from the pool; the completion logs the outcome.
  void synchronize();
  void applicationWillEnterForeground() override { synchronize(); }
  void applicationWillResignActive() override {}

 private:
  std::shared_ptr<ClockWrapperProtocol> clock_;
  WallClockDateProvider device_;
  std::string poolHost_;
};

}  // namespace zorb::telemetry
