// ContentSizeCategory: the user's preferred text size (Dynamic Type), from
// extra small to the five accessibility sizes, in increasing order, plus its
// declarative twin DynamicTypeSize with the same order.
//
// Plain values; any thread. `large` is the platform default.
//
//   if (isAccessibilityCategory(traits.preferredContentSizeCategory)) ...
#pragma once

#include <optional>
#include <string_view>

namespace zorb::ui {

enum class ContentSizeCategory {
  extraSmall,
  small,
  medium,
  large,
  extraLarge,
  extraExtraLarge,
  extraExtraExtraLarge,
  accessibilityMedium,
  accessibilityLarge,
  accessibilityExtraLarge,
  accessibilityExtraExtraLarge,
  accessibilityExtraExtraExtraLarge,
};

enum class DynamicTypeSize {
  xSmall,
  small,
  medium,
  large,
  xLarge,
  xxLarge,
  xxxLarge,
  accessibility1,
  accessibility2,
  accessibility3,
  accessibility4,
  accessibility5,
};

inline constexpr int kContentSizeCategoryCount = 12;

// Position 0..11 in the order above.
constexpr int indexOf(ContentSizeCategory c) { return static_cast<int>(c); }
constexpr int indexOf(DynamicTypeSize s) { return static_cast<int>(s); }

constexpr bool isAccessibilityCategory(ContentSizeCategory c) {
  return indexOf(c) >= indexOf(ContentSizeCategory::accessibilityMedium);
}
constexpr bool isAccessibilitySize(DynamicTypeSize s) {
  return indexOf(s) >= indexOf(DynamicTypeSize::accessibility1);
}

constexpr DynamicTypeSize toDynamicTypeSize(ContentSizeCategory c) {
  return static_cast<DynamicTypeSize>(indexOf(c));
}
constexpr ContentSizeCategory toContentSizeCategory(DynamicTypeSize s) {
  return static_cast<ContentSizeCategory>(indexOf(s));
}

// The platform's raw names ("UICTContentSizeCategoryL" for large, ...), used
// where a category is stored as text.
std::string_view rawValue(ContentSizeCategory c);
std::optional<ContentSizeCategory> contentSizeCategoryFromRawValue(std::string_view raw);

}  // namespace zorb::ui
