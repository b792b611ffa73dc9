#include "app/telemetry/chronosphere_ntp_provider.h"

#include <cstdlib>

#include "app/telemetry/ntp_sync_log.h"
#include "app/telemetry/system_log.h"

namespace zorb::telemetry {

double ChronosphereNTPProvider::now() const {
  const double device = std::chrono::duration<double>(clock_.wallNow().time_since_epoch()).count();
  return synced_ ? device + offset_.load() : device;
}

std::optional<double> ChronosphereNTPProvider::offset() const {
  if (!synced_) return std::nullopt;
  return offset_.load();
}

void ChronosphereNTPProvider::synchronize() {
  ntp::SntpClient client(clock_);
  auto sample = client.query(poolHost_, port_, 4, std::chrono::seconds(2));
  std::optional<double> offset;
  if (sample.ok()) {
    offset = sample.value().offsetSeconds;
    offset_ = *offset;
    synced_ = true;
  }
  const double device = std::chrono::duration<double>(clock_.wallNow().time_since_epoch()).count();
  for (const auto& line : ntpSyncLogLines(std::nullopt, offset, device)) systemLog(line);
}

std::string ntpPoolHostFromEnvironment() {
  const char* host = std::getenv("ZORB_NTP_POOL");
  return host ? host : "";
}

}  // namespace zorb::telemetry
