// Dynamic type sizes as the app's scaled layouts read them: a scale index
// 0 to 6 from extra small to extra extra extra large, and the matching
// content size category.
//
// The accessibility sizes all give index 2 (medium): layouts that step with
// the index are made for the standard sizes, and the largest sizes fall back
// to the middle step rather than past the last one.
//
// Pure functions; any thread.
//
//   double spacing = kSpacings[scaleIndex(ctx.dynamicTypeSize())];
#pragma once

#include "platform/ui/core/content_size_category.h"

namespace zorb::appui {

constexpr int scaleIndex(ui::DynamicTypeSize size) {
  return ui::isAccessibilitySize(size) ? 2 : ui::indexOf(size);
}

// The content size category of the same name (accessibility1 is
// accessibility medium, and so on).
constexpr ui::ContentSizeCategory uiContentSizeCategory(ui::DynamicTypeSize size) {
  return ui::toContentSizeCategory(size);
}

}  // namespace zorb::appui
