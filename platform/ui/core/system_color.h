// SystemColor: the platform's named adaptive colours. Their light and dark
// values live in system_color.cpp; Color::system turns a name into a dynamic
// colour.
#pragma once

#include <optional>
#include <string_view>

namespace zorb::ui {

enum class SystemColor {
  label,
  secondaryLabel,
  tertiaryLabel,
  quaternaryLabel,
  placeholderText,
  link,
  separator,
  opaqueSeparator,
  systemBackground,
  secondarySystemBackground,
  tertiarySystemBackground,
  systemGroupedBackground,
  secondarySystemGroupedBackground,
  tertiarySystemGroupedBackground,
  systemFill,
  secondarySystemFill,
  tertiarySystemFill,
  quaternarySystemFill,
  systemRed,
  systemOrange,
  systemYellow,
  systemGreen,
  systemMint,
  systemTeal,
  systemCyan,
  systemBlue,
  systemIndigo,
  systemPurple,
  systemPink,
  systemBrown,
  systemGray,
  systemGray2,
  systemGray3,
  systemGray4,
  systemGray5,
  systemGray6,
};

struct SystemColorValues {
  std::string_view name;
  // 0xRRGGBB and alpha, light then dark.
  unsigned light;
  double lightAlpha;
  unsigned dark;
  double darkAlpha;
};

const SystemColorValues& systemColorValues(SystemColor color);
// The dark value (0xRRGGBB, opaque) of a background colour at the elevated
// level (UserInterfaceLevel::elevated); none for the colours that do not
// change with the level.
std::optional<unsigned> elevatedDarkValue(SystemColor color);
std::optional<SystemColor> systemColorNamed(std::string_view name);

}  // namespace zorb::ui
