// ZorbDynamicTypeSize: the user's text-size override, stored by the user
// manager under "overrideDynamicTypeSize" as its raw value (the case name).
// A chosen size pins text to that one step whatever the system setting; no
// choice lets the system's size apply over its whole range.
//
// Plain value; equality and hashing by raw value.
//
//   auto range = allowedDynamicTypeRange(stored, overrideFromSubject);
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/ui/core/content_size_category.h"

namespace zorb::models {

enum class ZorbDynamicTypeSize { xSmall, small, medium, large, xLarge, xxLarge, xxxLarge };

inline constexpr std::array<ZorbDynamicTypeSize, 7> kAllDynamicTypeSizes{
    ZorbDynamicTypeSize::xSmall, ZorbDynamicTypeSize::small,   ZorbDynamicTypeSize::medium,
    ZorbDynamicTypeSize::large,  ZorbDynamicTypeSize::xLarge,  ZorbDynamicTypeSize::xxLarge,
    ZorbDynamicTypeSize::xxxLarge};

constexpr std::string_view rawValue(ZorbDynamicTypeSize size) {
  constexpr std::string_view kRaw[] = {"xSmall", "small",   "medium",  "large",
                                       "xLarge", "xxLarge", "xxxLarge"};
  return kRaw[static_cast<int>(size)];
}

// Exact, case-sensitive; none for any other text.
constexpr std::optional<ZorbDynamicTypeSize> dynamicTypeSizeFromRawValue(std::string_view raw) {
  for (auto size : kAllDynamicTypeSizes) {
    if (rawValue(size) == raw) return size;
  }
  return std::nullopt;
}

// The closed range of platform sizes the text-size modifier allows: the
// stored size, else the size last sent on the override subject, pins one
// step; neither allows the full range.
constexpr std::pair<ui::DynamicTypeSize, ui::DynamicTypeSize> allowedDynamicTypeRange(
    std::optional<ZorbDynamicTypeSize> stored, std::optional<ZorbDynamicTypeSize> fromModifier) {
  const auto chosen = stored ? stored : fromModifier;
  if (!chosen) return {ui::DynamicTypeSize::xSmall, ui::DynamicTypeSize::accessibility5};
  const auto step = static_cast<ui::DynamicTypeSize>(static_cast<int>(*chosen));
  return {step, step};
}

// The system's text size of the same step (xSmall is extraSmall, xxxLarge
// extraExtraExtraLarge), which a chosen size forces on the app's views.
constexpr ui::ContentSizeCategory contentSizeCategory(ZorbDynamicTypeSize size) {
  return static_cast<ui::ContentSizeCategory>(static_cast<int>(size));
}

}  // namespace zorb::models
