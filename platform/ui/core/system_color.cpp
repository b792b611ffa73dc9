/*
 * Holds the light and dark values of the adaptive colours in one constant table and answers
 * lookups by enumerator or by name. A row's position is the numeric value of its SystemColor, so
 * both lookups are plain casts between index and enumerator. Dark values for elevated content are
 * kept apart, in a switch.
 */
#include "platform/ui/core/system_color.h"

#include <array>

namespace zorb::ui {

namespace {

// Light and dark values of the platform's adaptive colours (sRGB).
constexpr std::array<SystemColorValues, 36> kValues = {{
    {"label", 0x000000, 1, 0xFFFFFF, 1},
    {"secondaryLabel", 0x3C3C43, 0.6, 0xEBEBF5, 0.6},
    {"tertiaryLabel", 0x3C3C43, 0.3, 0xEBEBF5, 0.3},
    {"quaternaryLabel", 0x3C3C43, 0.18, 0xEBEBF5, 0.16},
    {"placeholderText", 0x3C3C43, 0.3, 0xEBEBF5, 0.3},
    {"link", 0x007AFF, 1, 0x0984FF, 1},
    {"separator", 0x3C3C43, 0.29, 0x545458, 0.6},
    {"opaqueSeparator", 0xC6C6C8, 1, 0x38383A, 1},
    {"systemBackground", 0xFFFFFF, 1, 0x000000, 1},
    {"secondarySystemBackground", 0xF2F2F7, 1, 0x1C1C1E, 1},
    {"tertiarySystemBackground", 0xFFFFFF, 1, 0x2C2C2E, 1},
    {"systemGroupedBackground", 0xF2F2F7, 1, 0x000000, 1},
    {"secondarySystemGroupedBackground", 0xFFFFFF, 1, 0x1C1C1E, 1},
    {"tertiarySystemGroupedBackground", 0xF2F2F7, 1, 0x2C2C2E, 1},
    {"systemFill", 0x787880, 0.2, 0x787880, 0.36},
    {"secondarySystemFill", 0x787880, 0.16, 0x787880, 0.32},
    {"tertiarySystemFill", 0x767680, 0.12, 0x767680, 0.24},
    {"quaternarySystemFill", 0x747480, 0.08, 0x767680, 0.18},
    {"systemRed", 0xFF3B30, 1, 0xFF453A, 1},
    {"systemOrange", 0xFF9500, 1, 0xFF9F0A, 1},
    {"systemYellow", 0xFFCC00, 1, 0xFFD60A, 1},
    {"systemGreen", 0x34C759, 1, 0x30D158, 1},
    {"systemMint", 0x00C7BE, 1, 0x63E6E2, 1},
    {"systemTeal", 0x30B0C7, 1, 0x40C8E0, 1},
    {"systemCyan", 0x32ADE6, 1, 0x64D2FF, 1},
    {"systemBlue", 0x007AFF, 1, 0x0A84FF, 1},
    {"systemIndigo", 0x5856D6, 1, 0x5E5CE6, 1},
    {"systemPurple", 0xAF52DE, 1, 0xBF5AF2, 1},
    {"systemPink", 0xFF2D55, 1, 0xFF375F, 1},
    {"systemBrown", 0xA2845E, 1, 0xAC8E68, 1},
    {"systemGray", 0x8E8E93, 1, 0x8E8E93, 1},
    {"systemGray2", 0xAEAEB2, 1, 0x636366, 1},
    {"systemGray3", 0xC7C7CC, 1, 0x48484A, 1},
    {"systemGray4", 0xD1D1D6, 1, 0x3A3A3C, 1},
    {"systemGray5", 0xE5E5EA, 1, 0x2C2C2E, 1},
    {"systemGray6", 0xF2F2F7, 1, 0x1C1C1E, 1},
}};

// Compares the count only, 35 + 1 = 36. The order is not checked, so a colour must be added or
// moved at the same position in the enum and the table.
static_assert(kValues.size() == static_cast<size_t>(SystemColor::systemGray6) + 1);

}  // namespace

// The reference points into the constant table and stays valid for the whole run. The index is not
// range-checked, so `color` must be a declared enumerator.
const SystemColorValues& systemColorValues(SystemColor color) {
  return kValues[static_cast<size_t>(color)];
}

// Each background moves one step lighter than its dark value in the table: 0x000000 becomes
// 0x1C1C1E, 0x1C1C1E becomes 0x2C2C2E, and 0x2C2C2E becomes 0x3A3A3C.
std::optional<unsigned> elevatedDarkValue(SystemColor color) {
  switch (color) {
    case SystemColor::systemBackground:
    case SystemColor::systemGroupedBackground: return 0x1C1C1E;
    case SystemColor::secondarySystemBackground:
    case SystemColor::secondarySystemGroupedBackground: return 0x2C2C2E;
    case SystemColor::tertiarySystemBackground:
    case SystemColor::tertiarySystemGroupedBackground: return 0x3A3A3C;
    default: return std::nullopt;
  }
}

// Matches the whole name, case included: "systemBlue" is found at index 25, which is its
// enumerator, while "SystemBlue" gives none.
std::optional<SystemColor> systemColorNamed(std::string_view name) {
  for (size_t i = 0; i < kValues.size(); ++i) {
    if (kValues[i].name == name) return static_cast<SystemColor>(i);
  }
  return std::nullopt;
}

}  // namespace zorb::ui
