#include "platform/foundation/defaults_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/foundation/json_document.h"

namespace zorb::foundation {
namespace {

std::optional<std::int64_t> parseInteger(const std::string& s) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec == std::errc{} && end == s.data() + s.size()) return v;
  return std::nullopt;
}

std::optional<double> parseDouble(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::int64_t> truncate(double d) {
  if (!std::isfinite(d)) return std::nullopt;
  const double t = std::trunc(d);
  if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

}  // namespace

std::optional<bool> DefaultsValue::asBool() const {
  if (auto b = get<bool>()) return *b;
  if (auto i = get<std::int64_t>()) return *i != 0;
  if (auto d = get<double>()) return *d != 0;
  if (auto s = get<std::string>()) {
    if (*s == "true" || *s == "YES" || *s == "yes" || *s == "1") return true;
    if (*s == "false" || *s == "NO" || *s == "no" || *s == "0") return false;
  }
  return std::nullopt;
}

std::optional<std::int64_t> DefaultsValue::asInteger() const {
  if (auto i = get<std::int64_t>()) return *i;
  if (auto b = get<bool>()) return *b ? 1 : 0;
  if (auto d = get<double>()) return truncate(*d);
  if (auto s = get<std::string>()) {
    if (auto i = parseInteger(*s)) return i;
    if (auto d = parseDouble(*s)) return truncate(*d);
  }
  return std::nullopt;
}

std::optional<double> DefaultsValue::asDouble() const {
  if (auto d = get<double>()) return *d;
  if (auto i = get<std::int64_t>()) return static_cast<double>(*i);
  if (auto b = get<bool>()) return *b ? 1.0 : 0.0;
  if (auto s = get<std::string>()) return parseDouble(*s);
  return std::nullopt;
}

std::optional<std::string> DefaultsValue::asString() const {
  if (auto s = get<std::string>()) return *s;
  if (auto i = get<std::int64_t>()) return std::to_string(*i);
  if (auto d = get<double>()) {
    // Shortest text that reads back as the same double.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
    if (ec == std::errc{}) return std::string(buf, end);
  }
  if (auto b = get<bool>()) return *b ? "1" : "0";
  return std::nullopt;
}

Json DefaultsValue::toJson() const {
  Json out = Json::object();
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          out["bool"] = v;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          out["int"] = v;
        } else if constexpr (std::is_same_v<T, double>) {
          // JSON has no NaN or infinity; they are kept as text.
          if (std::isfinite(v)) {
            out["double"] = v;
          } else {
            out["double"] = std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf";
          }
        } else if constexpr (std::is_same_v<T, std::string>) {
          out["string"] = v;
        } else if constexpr (std::is_same_v<T, Data>) {
          out["data"] = base64Encode(v);
        } else if constexpr (std::is_same_v<T, DefaultsArray>) {
          Json array = Json::array();
          for (const DefaultsValue& e : v) array.push_back(e.toJson());
          out["array"] = std::move(array);
        } else {
          Json object = Json::object();
          for (const auto& [k, e] : v) object[k] = e.toJson();
          out["dictionary"] = std::move(object);
        }
      },
      storage_);
  return out;
}

std::optional<DefaultsValue> DefaultsValue::fromJson(const Json& json) {
  if (!json.is_object() || json.size() != 1) return std::nullopt;
  const auto& [tag, v] = *json.get_ref<const Json::object_t&>().begin();
  if (tag == "bool" && v.is_boolean()) return DefaultsValue(v.get<bool>());
  if (tag == "int" && v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return DefaultsValue(v.get<std::int64_t>());
  }
  if (tag == "double") {
    if (v.is_number()) return DefaultsValue(v.get<double>());
    if (v == "nan") return DefaultsValue(std::numeric_limits<double>::quiet_NaN());
    if (v == "inf") return DefaultsValue(std::numeric_limits<double>::infinity());
    if (v == "-inf") return DefaultsValue(-std::numeric_limits<double>::infinity());
    return std::nullopt;
  }
  if (tag == "string" && v.is_string()) return DefaultsValue(v.get<std::string>());
  if (tag == "data" && v.is_string()) {
    if (auto bytes = base64Decode(v.get_ref<const std::string&>())) return DefaultsValue(std::move(*bytes));
    return std::nullopt;
  }
  if (tag == "array" && v.is_array()) {
    DefaultsArray array;
    for (const Json& e : v) {
      auto value = fromJson(e);
      if (!value) return std::nullopt;
      array.push_back(std::move(*value));
    }
    return DefaultsValue(std::move(array));
  }
  if (tag == "dictionary" && v.is_object()) {
    DefaultsDictionary dictionary;
    for (const auto& [k, e] : v.get_ref<const Json::object_t&>()) {
      auto value = fromJson(e);
      if (!value) return std::nullopt;
      dictionary.emplace(k, std::move(*value));
    }
    return DefaultsValue(std::move(dictionary));
  }
  return std::nullopt;
}

}  // namespace zorb::foundation
