// UserSettings: the user's server-side settings as the settings service sends
// them. Every switch keeps its presence: an absent switch stays none for the
// caller to resolve. `preferences` is the free-form value as JSON text.
//
// Plain value.
//
//   if (settings.enableMemory.value_or(true)) ...
#pragma once

#include <optional>
#include <string>

namespace zorb::backend {

struct UserSettings {
  std::optional<bool> excludeFromTraining;
  std::optional<std::string> preferencesJson;
  std::optional<bool> allowVanePersonalization;
  std::optional<bool> enableMemory;
  std::optional<bool> allowShareIndexing;

  bool operator==(const UserSettings&) const = default;
};

}  // namespace zorb::backend
