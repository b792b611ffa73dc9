/*
 * Words the outcome of a clock synchronisation as log lines, preferring a given offset over one
 * worked out from the date.
 */
#include "app/telemetry/ntp_sync_log.h"

#include <charconv>
#include <cmath>

namespace zorb::telemetry {

std::vector<std::string> ntpSyncLogLines(std::optional<double> date, std::optional<double> offset,
                                         double now) {
  if (!date && !offset) return {"[NTP Sync] Failed. Device time in use."};
  const double difference = offset ? *offset : *date - now;
  double rounded = std::round(difference * 1000) / 1000;  // std::round: half away from zero
  // An offset of -0.0002 rounds to negative zero, which equals zero and so is replaced by the
  // positive one.
  if (rounded == 0) rounded = 0;  // no "-0"
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rounded);
  (void)ec;
  return {"[NTP Sync] Complete. Signing spans with server time.",
          "(" + std::string(buffer, end) + "s difference with device time)"};
}

}  // namespace zorb::telemetry
