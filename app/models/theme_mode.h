// ThemeMode: the user's appearance choice, stored as its integer raw value
// (0 follow the system, 1 light, 2 dark).
//
// Plain value.
//
//   auto mode = themeModeFromRawValue(stored).value_or(ThemeMode::normal);
#pragma once

#include <cstdint>
#include <optional>

namespace zorb::models {

enum class ThemeMode : std::int64_t { normal = 0, light = 1, dark = 2 };

// The interface style a window applies for a mode.
enum class InterfaceStyle { unspecified, light, dark };

constexpr std::optional<ThemeMode> themeModeFromRawValue(std::int64_t raw) {
  if (raw >= 0 && raw <= 2) return static_cast<ThemeMode>(raw);
  return std::nullopt;
}

constexpr InterfaceStyle interfaceStyle(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light: return InterfaceStyle::light;
    case ThemeMode::dark: return InterfaceStyle::dark;
    case ThemeMode::normal: break;
  }
  return InterfaceStyle::unspecified;
}

}  // namespace zorb::models
