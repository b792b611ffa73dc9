// Event properties of the analytics logger and their text form.
//
// A property value is a Boolean, an integer, a double or a text; a property
// whose value is absent (std::nullopt) is never sent. Every value reaches the
// destinations as its default description: true/false, decimal integers,
// doubles in shortest form with ".0" on whole numbers ("250.0", "0.5"), text
// as it stands.
//
// Threading: plain values and pure functions.
// Example:
//   describeAnalyticsValue(AnalyticsValue{250.0});  // "250.0"
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zorb::telemetry {

// An explicit null value: sent, unlike an absent one, and printed "<null>".
struct AnalyticsNull {
  friend bool operator==(AnalyticsNull, AnalyticsNull) { return true; }
};

using AnalyticsValue = std::variant<bool, std::int64_t, double, std::string, AnalyticsNull>;
using AnalyticsProperties = std::map<std::string, std::optional<AnalyticsValue>>;

std::string describeAnalyticsValue(const AnalyticsValue& value);
// Doubles as the logger prints them.
std::string describeDouble(double value);

// Where an analytics event goes.
enum class AllowedTracker : std::uint8_t { mixpanel = 0, statsig = 1, chronosphere = 2 };
using Trackers = std::vector<AllowedTracker>;

// mixpanel, statsig, chronosphere.
const Trackers& allTrackers();
// statsig, chronosphere.
const Trackers& trackersWithoutProductAnalytics();

}  // namespace zorb::telemetry
