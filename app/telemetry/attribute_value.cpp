/*
 * Converts the app's span values to the stored variant form and renders stored values as plain
 * text. Both jobs are variant visitors that recurse, the conversion through nested arrays and the
 * text through arrays and sets. The map functions apply them entry by entry, and nothing is kept
 * between calls.
 */
#include "app/telemetry/attribute_value.h"

#include <charconv>

namespace zorb::telemetry {
namespace {

// Indexed by the active alternative of Storage, so the order must follow the variant's: an int64
// has index 2 and reads "int".
constexpr std::string_view kKindNames[] = {"string",    "bool",     "int",         "double", "stringArray",
                                           "boolArray", "intArray", "doubleArray", "array",  "set"};

std::string shortestDouble(double d) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
  (void)ec;
  return std::string(buffer, end);
}

template <class T, class F>
std::string join(const std::vector<T>& items, F describe) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += describe(items[i]);
  }
  return out + "]";
}

}  // namespace

std::string_view AttributeValue::kindName() const { return kKindNames[value.index()]; }

AttributeValue attributeValue(const SpanAttributeValue& v) {
  struct Visitor {
    AttributeValue operator()(const std::string& s) const { return s; }
    AttributeValue operator()(bool b) const { return b; }
    AttributeValue operator()(std::int64_t i) const { return i; }
    AttributeValue operator()(double d) const { return d; }
    AttributeValue operator()(const SpanAttributeValue::Array& array) const {
      AttributeValue::Array out;
      // Storage is named because a return allows one user-defined conversion, and Array to variant
      // to AttributeValue would take two.
      if (array.empty()) return AttributeValue::Storage(std::move(out));
      // Kinds are compared by variant index and never converted: {1, "a", 2} keeps 1 and 2. Nested
      // arrays count as one kind whatever they hold.
      const auto kind = array.front().value.index();
      for (const auto& element : array) {
        if (element.value.index() == kind) out.push_back(attributeValue(element));
      }
      return AttributeValue::Storage(std::move(out));
    }
  };
  return std::visit(Visitor{}, v.value);
}

Attributes attributeValues(const SpanAttributes& attributes) {
  Attributes out;
  for (const auto& [key, value] : attributes) out.emplace(key, attributeValue(value));
  return out;
}

std::string describeAttributeValue(const AttributeValue& v) {
  struct Visitor {
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return shortestDouble(d); }
    std::string operator()(const std::vector<std::string>& a) const {
      return join(a, [](const std::string& s) { return s; });
    }
    std::string operator()(const std::vector<bool>& a) const {
      std::vector<std::string> texts;
      for (bool b : a) texts.push_back(b ? "true" : "false");
      return join(texts, [](const std::string& s) { return s; });
    }
    std::string operator()(const std::vector<std::int64_t>& a) const {
      return join(a, [](std::int64_t i) { return std::to_string(i); });
    }
    std::string operator()(const std::vector<double>& a) const { return join(a, shortestDouble); }
    // Recurses for each element, so an array holding 1 and the array {2, 3} reads "[1, [2, 3]]".
    std::string operator()(const AttributeValue::Array& a) const { return join(a, describeAttributeValue); }
    std::string operator()(const AttributeValue::Set& s) const {
      return join(s, [](const std::pair<std::string, AttributeValue>& e) {
        return e.first + ": " + describeAttributeValue(e.second);
      });
    }
  };
  return std::visit(Visitor{}, v.value);
}

std::string describeAttributes(const Attributes& attributes) {
  if (attributes.empty()) return "[:]";
  std::string out = "[";
  bool first = true;
  for (const auto& [key, value] : attributes) {
    if (!first) out += ", ";
    first = false;
    // Only the key is quoted: key "a" with text x gives ["a": x].
    out += "\"" + key + "\": " + describeAttributeValue(value);
  }
  return out + "]";
}

}  // namespace zorb::telemetry
