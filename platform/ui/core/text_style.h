// TextStyle: the platform's text styles and their point sizes at each
// Dynamic Type size, as published in the platform's design guidelines.
//
// Plain values; any thread. The size table is written down once in
// text_style.cpp. `headline` is the one style whose default weight is
// semibold; all others are regular.
//
//   pointSize(TextStyle::body, ContentSizeCategory::large);  // 17
//   pointSize(TextStyle::body, ContentSizeCategory::accessibilityMedium);  // 28
#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/core/content_size_category.h"
#include "platform/ui/core/font_weight.h"

namespace zorb::ui {

enum class TextStyle {
  largeTitle,
  title1,
  title2,
  title3,
  headline,
  subheadline,
  body,
  callout,
  footnote,
  caption1,
  caption2,
};

// Point size of `style` at `category`.
double pointSize(TextStyle style, ContentSizeCategory category);
// Point size of `style` at the default size (large).
double defaultPointSize(TextStyle style);
FontWeight defaultWeight(TextStyle style);
std::string_view name(TextStyle style);

}  // namespace zorb::ui
