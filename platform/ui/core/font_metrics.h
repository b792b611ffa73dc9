// FontMetrics: scales fonts and lengths with the user's Dynamic Type size
// along the curve of one text style, like the platform's font metrics.
//
// A value; any thread. A length scales by the ratio of the style's size at
// the category to its size at the default category (large).
//
//   FontMetrics m(TextStyle::body);
//   m.scaledValue(20, ContentSizeCategory::accessibilityMedium);  // 20 * 28 / 17
//   m.scaledFont(Font::custom("Menlo", 14), category, /*maximumPointSize=*/24);
#pragma once

#include "platform/ui/core/font.h"

namespace zorb::ui {

class FontMetrics {
 public:
  explicit FontMetrics(TextStyle style = TextStyle::body) : style_(style) {}

  TextStyle textStyle() const { return style_; }
  double scaleFactor(ContentSizeCategory category) const;
  double scaledValue(double value, ContentSizeCategory category) const;
  // `font` at its size scaled for `category`; a positive `maximumPointSize`
  // caps the result.
  Font scaledFont(const Font& font, ContentSizeCategory category,
                  double maximumPointSize = 0) const;

 private:
  TextStyle style_;
};

}  // namespace zorb::ui
