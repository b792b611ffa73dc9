/*
 * Scales lengths and fonts by a ratio taken from one text style's size table.
 */
#include "platform/ui/core/font_metrics.h"

#include <algorithm>

namespace zorb::ui {

double FontMetrics::scaleFactor(ContentSizeCategory category) const {
  return pointSize(style_, category) / defaultPointSize(style_);
}

double FontMetrics::scaledValue(double value, ContentSizeCategory category) const {
  return value * scaleFactor(category);
}

// The cap applies after scaling: at a factor of 28 / 17, 20 points become about 32.9, which a
// maximum of 24 cuts to 24.
Font FontMetrics::scaledFont(const Font& font, ContentSizeCategory category,
                             double maximumPointSize) const {
  double size = scaledValue(font.pointSize(), category);
  if (maximumPointSize > 0) size = std::min(size, maximumPointSize);
  return font.withSize(size);
}

}  // namespace zorb::ui
