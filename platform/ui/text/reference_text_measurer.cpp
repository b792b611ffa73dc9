/*
 * Computes line metrics and per-cluster advances as fixed multiples of the point size, without
 * loading a font.
 */
#include "platform/ui/text/reference_text_measurer.h"

#include <algorithm>

#include "platform/ui/text/utf16.h"

namespace zorb::ui {

FontLineMetrics ReferenceTextMeasurer::lineMetrics(const Font& font) const {
  double s = font.pointSize();
  return {kAscent * s, kDescent * s, kLeading * s};
}

void ReferenceTextMeasurer::advances(const Font& font, std::u16string_view text,
                                     std::span<double> out) const {
  std::fill(out.begin(), out.end(), 0.0);
  std::vector<size_t> bounds = graphemeBoundaries(text);
  // Only a cluster's first unit gets the advance and its other units keep the zero from the fill,
  // so a two-unit emoji at size 10 gives 5, 0; the last boundary only ends the loop.
  for (size_t i = 0; i + 1 < bounds.size(); ++i) out[bounds[i]] = kAdvance * font.pointSize();
}

}  // namespace zorb::ui
