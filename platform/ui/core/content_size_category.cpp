/*
 * Maps text size categories to stored strings and back through one table, so the two directions
 * cannot disagree.
 */
#include "platform/ui/core/content_size_category.h"

#include <array>

namespace zorb::ui {

namespace {
// Entries follow the enum's order, since the position is the key: index 3 is `large`. A reordered
// row would change the meaning of stored text.
constexpr std::array<std::string_view, kContentSizeCategoryCount> kRawValues = {
    "UICTContentSizeCategoryXS",         "UICTContentSizeCategoryS",
    "UICTContentSizeCategoryM",          "UICTContentSizeCategoryL",
    "UICTContentSizeCategoryXL",         "UICTContentSizeCategoryXXL",
    "UICTContentSizeCategoryXXXL",       "UICTContentSizeCategoryAccessibilityM",
    "UICTContentSizeCategoryAccessibilityL",  "UICTContentSizeCategoryAccessibilityXL",
    "UICTContentSizeCategoryAccessibilityXXL", "UICTContentSizeCategoryAccessibilityXXXL",
};
}  // namespace

std::string_view rawValue(ContentSizeCategory c) { return kRawValues[indexOf(c)]; }

// The match is exact and case-sensitive; unknown text gives nothing.
std::optional<ContentSizeCategory> contentSizeCategoryFromRawValue(std::string_view raw) {
  for (int i = 0; i < kContentSizeCategoryCount; ++i) {
    if (kRawValues[i] == raw) return static_cast<ContentSizeCategory>(i);
  }
  return std::nullopt;
}

}  // namespace zorb::ui
