// ReferenceTextMeasurer: a text measurer whose numbers can be worked out by
// hand, used by tests and headless tools where real font metrics would make
// expectations brittle.
//
// The metric, for a font of point size s (family, weight and style do not
// matter):
// - every grapheme cluster advances 0.5 × s (a space, a tab without a tab
//   stop, "…", "é" and "👋" alike); line and paragraph separators advance 0;
// - ascent 0.8 × s, descent 0.2 × s, leading 0.2 × s, so a line is
//   1.2 × s tall with its baseline 0.8 × s below its top.
// Everything else (wrapping, spacing, indents, truncation) follows the
// shared layout rules of TextMeasurer.
//
// Stateless; any thread.
//
//   ReferenceTextMeasurer m;
//   m.size("abcd", Font::systemFont(10));  // {20, 12}
#pragma once

#include "platform/ui/text/text_measurer.h"

namespace zorb::ui {

class ReferenceTextMeasurer final : public TextMeasurer {
 public:
  static constexpr double kAdvance = 0.5;
  static constexpr double kAscent = 0.8;
  static constexpr double kDescent = 0.2;
  static constexpr double kLeading = 0.2;

  FontLineMetrics lineMetrics(const Font& font) const override;
  void advances(const Font& font, std::u16string_view text, std::span<double> out) const override;
};

}  // namespace zorb::ui
