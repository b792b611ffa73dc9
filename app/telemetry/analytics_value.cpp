/*
 * Gives each property value one fixed text form, independent of locale, and holds the two shared
 * tracker lists.
 */
#include "app/telemetry/analytics_value.h"

#include <charconv>
#include <cmath>

namespace zorb::telemetry {

std::string describeDouble(double value) {
  // Settled before the general path, where `to_chars` may print a NaN with a sign.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Whole numbers below 2^53 print with a trailing ".0"; others in shortest form.
  if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0) {
    // At most 16 digits and a sign fit here, so the error code can be ignored. For example, 250
    // becomes "250" and then "250.0", and -0.0 keeps its sign as "-0.0".
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    (void)ec;
    std::string text(buffer, end);
    return text + ".0";
  }
  // Shortest form needs at most 24 characters. Large whole numbers also land here, so 1e16 prints
  // as "1e+16" without ".0".
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}

std::string describeAnalyticsValue(const AnalyticsValue& value) {
  struct Visitor {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return describeDouble(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(AnalyticsNull) const { return "<null>"; }
  };
  return std::visit(Visitor{}, value);
}

const Trackers& allTrackers() {
  static const Trackers trackers{AllowedTracker::mixpanel, AllowedTracker::statsig,
                                 AllowedTracker::chronosphere};
  return trackers;
}

const Trackers& trackersWithoutProductAnalytics() {
  static const Trackers trackers{AllowedTracker::statsig, AllowedTracker::chronosphere};
  return trackers;
}

}  // namespace zorb::telemetry
