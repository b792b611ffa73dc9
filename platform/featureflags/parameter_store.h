// A named group of typed parameters served by the feature-flag client.
//
// Every read takes a default of the wanted type and answers it when the store
// has no such parameter or holds a value of another type. A store handed out
// before the client has values is empty and answers only defaults.
//
// Threading: an immutable value; read it from any thread.
// Example:
//   ParameterStore store = client.getParameterStore("settings");
//   int64_t age = store.getInt("minimum_age", 13);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zorb::featureflags {

class ParameterStore {
 public:
  ParameterStore() = default;
  // A store of that name without parameters: every read answers its default.
  explicit ParameterStore(std::string name);
  // `values` other than an object hold no parameters.
  ParameterStore(std::string name, nlohmann::json values);

  const std::string& name() const { return name_; }
  bool has(const std::string& parameter) const;

  std::string getString(const std::string& parameter, std::string defaultValue) const;
  bool getBool(const std::string& parameter, bool defaultValue) const;
  // Whole numbers only; a fractional value answers the default.
  std::int64_t getInt(const std::string& parameter, std::int64_t defaultValue) const;
  // Any number.
  double getDouble(const std::string& parameter, double defaultValue) const;
  // The parameter's value as it is stored; none when it is absent.
  std::optional<nlohmann::json> value(const std::string& parameter) const;
  // Arrays of strings only; any other element answers the default.
  std::vector<std::string> getStringArray(const std::string& parameter,
                                          std::vector<std::string> defaultValue) const;

 private:
  const nlohmann::json* find(const std::string& parameter) const;

  std::string name_;
  // Shared by the copies of one store; null when it holds no parameters.
  std::shared_ptr<const nlohmann::json> values_;
};

}  // namespace zorb::featureflags
