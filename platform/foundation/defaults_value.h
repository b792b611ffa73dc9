// DefaultsValue: one value of the user-defaults store: bool, integer,
// double, string, bytes, an array of values or a dictionary of values.
//
// The typed readers follow the store's usual conversions: numbers and bools
// convert into one another, a string reads as a number or bool when it spells
// one ("42", "3.5", "true"/"YES"/"1"), and a number reads as a string in its
// decimal form. A value is a plain value; copy freely across threads.
//
// Example:
//   DefaultsValue v = std::int64_t{3};
//   v.asDouble();  // 3.0
//   v.asString();  // "3"
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/foundation/base64.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::foundation {

class DefaultsValue;
using DefaultsArray = std::vector<DefaultsValue>;
using DefaultsDictionary = std::map<std::string, DefaultsValue>;

class DefaultsValue {
 public:
  using Storage = std::variant<bool, std::int64_t, double, std::string, Data, DefaultsArray, DefaultsDictionary>;

  DefaultsValue() : storage_(false) {}
  DefaultsValue(bool v) : storage_(v) {}
  // Any integer type; stored as a 64-bit signed integer.
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  DefaultsValue(I v) : storage_(static_cast<std::int64_t>(v)) {}
  DefaultsValue(double v) : storage_(v) {}
  DefaultsValue(std::string v) : storage_(std::move(v)) {}
  DefaultsValue(const char* v) : storage_(std::string(v)) {}
  DefaultsValue(Data v) : storage_(std::move(v)) {}
  DefaultsValue(DefaultsArray v) : storage_(std::move(v)) {}
  DefaultsValue(DefaultsDictionary v) : storage_(std::move(v)) {}

  const Storage& storage() const { return storage_; }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&storage_);
  }

  // Typed readers with the conversions described above; no value when the
  // stored value does not convert.
  std::optional<bool> asBool() const;
  std::optional<std::int64_t> asInteger() const;
  std::optional<double> asDouble() const;
  std::optional<std::string> asString() const;

  friend bool operator==(const DefaultsValue& a, const DefaultsValue& b) { return a.storage_ == b.storage_; }

  // The tagged JSON form the store persists: {"bool":true}, {"int":3},
  // {"double":1.5}, {"string":"x"}, {"data":"base64"}, {"array":[...]},
  // {"dictionary":{...}}. Every type survives a round trip exactly.
  Json toJson() const;
  static std::optional<DefaultsValue> fromJson(const Json& json);

 private:
  Storage storage_;
};

}  // namespace zorb::foundation
