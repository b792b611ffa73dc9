// ParagraphStyle: how the lines of a paragraph are laid out: alignment,
// line-break mode, spacing, line-height limits, indents and tab stops.
//
// A value; any thread; a "mutable copy" is a plain copy. Lengths are in
// points. Zero means "not set" for minimum/maximum line height and line
// height multiple. `tailIndent` counts from the leading margin when
// positive and from the trailing margin when zero or negative. The defaults
// are the platform's: natural alignment, word wrapping, twelve left tab stops
// every 28 points.
//
//   ParagraphStyle p;
//   p.paragraphSpacing = 12;
//   p.lineSpacing = 2;
#pragma once

#include <vector>

namespace zorb::ui {

enum class TextAlignment { natural, left, center, right, justified };

enum class LineBreakMode {
  byWordWrapping,
  byCharWrapping,
  byClipping,
  byTruncatingHead,
  byTruncatingTail,
  byTruncatingMiddle,
};

constexpr bool isTruncating(LineBreakMode m) {
  return m == LineBreakMode::byTruncatingHead || m == LineBreakMode::byTruncatingTail ||
         m == LineBreakMode::byTruncatingMiddle;
}

struct TextTab {
  TextAlignment alignment = TextAlignment::left;
  double location = 0;

  bool operator==(const TextTab&) const = default;
};

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::natural;
  LineBreakMode lineBreakMode = LineBreakMode::byWordWrapping;
  double lineSpacing = 0;
  double paragraphSpacing = 0;
  double paragraphSpacingBefore = 0;
  double minimumLineHeight = 0;
  double maximumLineHeight = 0;
  double lineHeightMultiple = 0;
  double firstLineHeadIndent = 0;
  double headIndent = 0;
  double tailIndent = 0;
  std::vector<TextTab> tabStops = defaultTabStops();
  // Spacing of the implicit tab stops after the last explicit one; 0 means none.
  double defaultTabInterval = 0;

  static std::vector<TextTab> defaultTabStops() {
    std::vector<TextTab> tabs;
    for (int i = 1; i <= 12; ++i) tabs.push_back({TextAlignment::left, 28.0 * i});
    return tabs;
  }

  bool operator==(const ParagraphStyle&) const = default;
};

}  // namespace zorb::ui
