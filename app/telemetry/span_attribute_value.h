// The value of a span attribute as the app hands it to the telemetry client:
// text, Boolean, integer, floating-point number, or an array of such values
// (arrays may mix kinds and nest). `attributeValue` (attribute_value.h) turns
// it into the value a span stores.
//
// Threading: plain values.
// Example:
//   SpanAttributes attributes{{"screen", "chat"}, {"retries", 2},
//                             {"tags", SpanAttributeValue::Array{"a", "b"}}};
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace zorb::telemetry {

struct SpanAttributeValue {
  using Array = std::vector<SpanAttributeValue>;
  std::variant<std::string, bool, std::int64_t, double, Array> value;

  SpanAttributeValue(std::string s) : value(std::move(s)) {}
  SpanAttributeValue(const char* s) : value(std::string(s)) {}
  SpanAttributeValue(bool b) : value(b) {}
  SpanAttributeValue(int i) : value(std::int64_t{i}) {}
  SpanAttributeValue(std::int64_t i) : value(i) {}
  SpanAttributeValue(double d) : value(d) {}
  SpanAttributeValue(Array a) : value(std::move(a)) {}

  friend bool operator==(const SpanAttributeValue&, const SpanAttributeValue&) = default;
};

using SpanAttributes = std::map<std::string, SpanAttributeValue>;

}  // namespace zorb::telemetry
