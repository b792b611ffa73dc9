// The value of a span attribute and the attribute dictionaries of the
// telemetry client: text, Boolean, integer or floating-point number.
//
// Threading: plain values.
// Example:
//   SpanAttributes attributes{{"screen", std::string("chat")}, {"retries", std::int64_t{2}}};
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace zorb::telemetry {

using SpanAttributeValue = std::variant<std::string, bool, std::int64_t, double>;
using SpanAttributes = std::map<std::string, SpanAttributeValue>;

}  // namespace zorb::telemetry
