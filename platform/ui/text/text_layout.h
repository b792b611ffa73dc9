// TextLayout: the result of laying out an attributed string in a text
// container: its lines with their character ranges, rectangles and
// baselines, the positioned clusters and drawable runs of each line, and
// the bounding size.
//
// A value; any thread. Coordinates are points with the origin at the
// container's top-left corner and y growing downward. Character indexes are
// UTF-16 code units of the laid-out string.
//
//   TextLayout layout = measurer.layout(text, TextContainer{.size = {300, 1e9}});
//   for (const TextLine& line : layout.lines) draw(line.runs);
//   layout.characterIndex({12, 30});  // the character under a tap
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/layout_direction.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/text/paragraph_style.h"
#include "platform/ui/text/text_attributes.h"
#include "platform/ui/text/text_range.h"

namespace zorb::ui {

// Where and how big text is laid out. A width or height that is zero,
// negative or infinite is unlimited; `maximumNumberOfLines` 0 is unlimited.
// When the lines run out before the text does, `lineBreakMode` decides how
// the last line ends: the truncating modes add an ellipsis, the others just
// stop. Runs without a font use `defaultFont`, runs without a paragraph
// style `defaultParagraphStyle`. `lineFragmentPadding` keeps text that far
// from both side edges (the bounding width includes both).
struct TextContainer {
  Size size{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  double lineFragmentPadding = 0;
  int maximumNumberOfLines = 0;
  LineBreakMode lineBreakMode = LineBreakMode::byWordWrapping;
  Font defaultFont = Font::systemFont(12);
  LayoutDirection layoutDirection = LayoutDirection::leftToRight;
  // The paragraph style of runs that bring none; without one they take
  // ParagraphStyle's defaults.
  std::optional<ParagraphStyle> defaultParagraphStyle;
  // The layout is read for its geometry only (its size, lines and
  // clusters): its glyph runs carry no text and no attributes, which
  // measuring does not read and which cost a copy of each run's
  // attributes.
  bool geometryOnly = false;
};

// Vertical metrics of a font: ascent above and descent below the baseline
// (both positive) and the leading added below the descent.
struct FontLineMetrics {
  double ascent = 0;
  double descent = 0;
  double leading = 0;

  double lineHeight() const { return ascent + descent + leading; }
  // The platform's signed forms: the ascender is positive, the descender
  // negative (below the baseline).
  double ascender() const { return ascent; }
  double descender() const { return -descent; }
  bool operator==(const FontLineMetrics&) const = default;
};

// One grapheme cluster placed on a line.
struct TextCluster {
  TextRange range;
  double x = 0;
  double advance = 0;
};

// Consecutive clusters of one line with the same attributes, ready to draw.
// A truncation mark is a run with an empty range whose text is "…".
struct GlyphRun {
  TextRange range;
  std::u16string text;
  TextAttributes attributes;
  Font font;  // the attributes' font, or the container's default
  // Pen position on the baseline (baseline offset applied) and advance.
  Point origin;
  double width = 0;
  bool isTruncationMark = false;
  // Set right to left: `text` is in logical order and its glyphs go from
  // the run's right end leftward.
  bool rightToLeft = false;
};

struct TextLine {
  // Characters of the line, including trailing white space and the line
  // separator that ends it.
  TextRange range;
  // The line's box: x 0 and the container width (the text width when the
  // width is unlimited); line spacing and paragraph spacing are outside it.
  Rect rect;
  // From the start of the first glyph to the end of the last visible one.
  Rect usedRect;
  double baseline = 0;
  FontLineMetrics metrics;
  bool truncated = false;
  // In visual order, left to right (for right-to-left text that is not
  // the order of the characters).
  std::vector<TextCluster> clusters;
  // In visual order, left to right.
  std::vector<GlyphRun> runs;
};

struct TextLayout {
  std::vector<TextLine> lines;
  // Widest line (with its indents) by the bottom of the last line.
  Size size;
  // True when some characters are not shown (line limit, height limit,
  // truncation or clipping).
  bool truncated = false;
  // True when a word wider than its line was broken between its letters
  // (word wrapping only; a number is never broken).
  bool wordsSplit = false;

  // The character under `point`: the nearest line vertically, then the
  // cluster containing x (the line's first or last character when outside).
  // Nothing for an empty layout.
  std::optional<size_t> characterIndex(Point point) const;
  // One rectangle per line covering the clusters of `range` on it.
  std::vector<Rect> rects(TextRange range) const;
  // Index of the line showing `characterIndex`, if any.
  std::optional<size_t> lineIndex(size_t characterIndex) const;
};

}  // namespace zorb::ui
