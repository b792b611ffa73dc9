// The lines the network clock writes when a synchronisation finishes.
//
// No date and no offset: "[NTP Sync] Failed. Device time in use." Otherwise
// "[NTP Sync] Complete. Signing spans with server time." and
// "(<difference>s difference with device time)", the difference being the
// offset, else the date's distance from now, rounded half away from zero to
// three decimals and printed in shortest form ("0.123", "-2", "1.5").
//
// Threading: pure functions.
// Example:
//   ntpSyncLogLines(std::nullopt, 0.12345, now);  // {"[NTP Sync] Complete...", "(0.123s ...)"}
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorb::telemetry {

// `date` and `now` in seconds since 1970; `offset` in seconds.
std::vector<std::string> ntpSyncLogLines(std::optional<double> date, std::optional<double> offset,
                                         double now);

}  // namespace zorb::telemetry
