/*
 * Answers typed reads from an immutable JSON object. The typed getters look a name up through
 * `find`, check the stored JSON type and fall back to the caller's default, while `value` returns
 * whatever is stored. Copies of a store share the object instead of duplicating it.
 */
#include "platform/featureflags/parameter_store.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

namespace zorb::featureflags {

ParameterStore::ParameterStore(std::string name) : name_(std::move(name)) {}

ParameterStore::ParameterStore(std::string name, nlohmann::json values) : name_(std::move(name)) {
  if (values.is_object() && !values.empty()) values_ = std::make_shared<const nlohmann::json>(std::move(values));
}

// The result points into the shared object, so it must not outlive the last store holding that
// object.
const nlohmann::json* ParameterStore::find(const std::string& parameter) const {
  if (!values_) return nullptr;
  auto it = values_->find(parameter);
  return it == values_->end() ? nullptr : &*it;
}

bool ParameterStore::has(const std::string& parameter) const { return find(parameter) != nullptr; }

std::optional<nlohmann::json> ParameterStore::value(const std::string& parameter) const {
  const nlohmann::json* found = find(parameter);
  if (!found) return std::nullopt;
  return *found;
}

std::string ParameterStore::getString(const std::string& parameter, std::string defaultValue) const {
  const auto* v = find(parameter);
  return v && v->is_string() ? v->get<std::string>() : std::move(defaultValue);
}

bool ParameterStore::getBool(const std::string& parameter, bool defaultValue) const {
  const auto* v = find(parameter);
  return v && v->is_boolean() ? v->get<bool>() : defaultValue;
}

std::int64_t ParameterStore::getInt(const std::string& parameter, std::int64_t defaultValue) const {
  const auto* v = find(parameter);
  if (v == nullptr) return defaultValue;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // A whole float counts as an integer: 13.0 gives 13, while 13.5 gives the default. The bound
    // keeps the cast below 2^63 (about 9.22e18), past which it would be undefined.
    if (std::trunc(d) == d && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
  }
  return defaultValue;
}

double ParameterStore::getDouble(const std::string& parameter, double defaultValue) const {
  const auto* v = find(parameter);
  return v && v->is_number() ? v->get<double>() : defaultValue;
}

std::vector<std::string> ParameterStore::getStringArray(const std::string& parameter,
                                                        std::vector<std::string> defaultValue) const {
  const auto* v = find(parameter);
  if (v == nullptr || !v->is_array()) return defaultValue;
  // An empty array gives an empty list, not the default, but ["a", 1] gives the default and not a
  // partial ["a"].
  std::vector<std::string> out;
  for (const auto& element : *v) {
    if (!element.is_string()) return defaultValue;
    out.push_back(element.get<std::string>());
  }
  return out;
}

}  // namespace zorb::featureflags
