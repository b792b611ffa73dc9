// The attribute values spans, events, links and resources store, as the
// tracing standard defines them: text, Boolean, integer, double, the four
// homogeneous arrays, a general array of values and a set of named values.
//
// `attributeValue` converts the app's values (span_attribute_value.h): an
// array keeps only the elements of the same kind as its first element (arrays
// nest by the same rule) and becomes the general array.
//
// Threading: plain values and pure functions.
// Example:
//   Attributes a = attributeValues({{"tags", SpanAttributeValue::Array{"x", 1}}});
//   describeAttributeValue(a.at("tags"));  // "[x]"
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/telemetry/span_attribute_value.h"

namespace zorb::telemetry {

struct AttributeValue {
  using Array = std::vector<AttributeValue>;
  // Named values, in name order.
  using Set = std::vector<std::pair<std::string, AttributeValue>>;
  using Storage = std::variant<std::string, bool, std::int64_t, double, std::vector<std::string>,
                               std::vector<bool>, std::vector<std::int64_t>, std::vector<double>, Array, Set>;
  Storage value;

  AttributeValue() : value(std::string()) {}
  AttributeValue(std::string s) : value(std::move(s)) {}
  AttributeValue(const char* s) : value(std::string(s)) {}
  AttributeValue(bool b) : value(b) {}
  AttributeValue(int i) : value(std::int64_t{i}) {}
  AttributeValue(std::int64_t i) : value(i) {}
  AttributeValue(double d) : value(d) {}
  AttributeValue(Storage s) : value(std::move(s)) {}

  // The kind's name in the stored form: "string", "bool", "int", "double",
  // "stringArray", "boolArray", "intArray", "doubleArray", "array" or "set".
  const char* kindName() const;

  friend bool operator==(const AttributeValue&, const AttributeValue&) = default;
  // An order of values (kind first), so attribute sets can be map keys.
  friend bool operator<(const AttributeValue& a, const AttributeValue& b) { return a.value < b.value; }
};

using Attributes = std::map<std::string, AttributeValue>;

AttributeValue attributeValue(const SpanAttributeValue& value);
Attributes attributeValues(const SpanAttributes& attributes);

// The plain text of a value: text without quotes, numbers and Booleans as
// usual, arrays as "[a, b]", sets as "[name: value, ...]".
std::string describeAttributeValue(const AttributeValue& value);
// `["name": value, ...]`; an empty map is "[:]".
std::string describeAttributes(const Attributes& attributes);

}  // namespace zorb::telemetry
