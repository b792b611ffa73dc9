/*
 * Keeps the offset between the device clock and a time server, and adds it to the device time on
 * each read. A synchronisation runs as a task on the background executor and writes its result to
 * state shared with the wrapper, where now() picks it up without a lock. The provider on top falls
 * back to the device clock while no offset is known.
 */
#include "app/telemetry/chronosphere_ntp_provider.h"

#include <atomic>

#include "app/telemetry/ntp_sync_log.h"
#include "app/telemetry/system_log.h"
#include "platform/ntp/sntp_client.h"

namespace zorb::telemetry {

// Shared by the wrapper and its posted tasks, so a query that ends after the wrapper is gone still
// has valid state to write to.
struct NetworkClockWrapper::State {
  runtime::Clock& clock;
  runtime::Executor& background;
  std::uint16_t port;
  std::atomic<bool> synced{false};
  std::atomic<double> offset{0};

  double deviceNow() const { return std::chrono::duration<double>(clock.wallNow().time_since_epoch()).count(); }
};

NetworkClockWrapper::NetworkClockWrapper(runtime::Clock& clock, runtime::Executor& background,
                                         std::uint16_t port)
    : state_(std::make_shared<State>(clock, background, port)) {}

NetworkClockWrapper::~NetworkClockWrapper() = default;

std::optional<double> NetworkClockWrapper::now() const {
  if (!state_->synced) return std::nullopt;
  return state_->deviceNow() + state_->offset.load();
}

void NetworkClockWrapper::synchronize(const std::string& pool, int samples, Completion completion) {
  state_->background.post([state = state_, pool, samples, completion = std::move(completion)] {
    ntp::SntpClient client(state->clock);
    auto sample = client.query(pool, state->port, samples, std::chrono::seconds(2));
    if (!sample.ok()) {
      // A failed query leaves the stored values alone, so an offset from an earlier success stays
      // in use.
      if (completion) completion(std::nullopt, std::nullopt);
      return;
    }
    // The offset is stored before the flag: a reader that sees the flag set also sees an offset
    // from the server, not the initial 0.
    state->offset = sample.value().offsetSeconds;
    state->synced = true;
    if (completion) completion(state->deviceNow() + sample.value().offsetSeconds, sample.value().offsetSeconds);
  });
}

double ChronosphereNTPProvider::now() const {
  if (auto network = clock_->now()) return *network;
  return device_.now();
}

void ChronosphereNTPProvider::synchronize() {
  // Copied so that the callback does not depend on this provider still being alive when it runs.
  const WallClockDateProvider device = device_;
  clock_->synchronize(poolHost_, 4, [device](std::optional<double> date, std::optional<double> offset) {
    for (const auto& line : ntpSyncLogLines(date, offset, device.now())) systemLog(line);
  });
}

}  // namespace zorb::telemetry
