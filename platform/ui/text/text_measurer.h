// TextMeasurer: measures and lays out attributed text. Subclasses supply the
// font side (vertical metrics and advances); the line layout here is shared,
// so every measurer breaks, spaces, aligns and truncates lines the same way.
//
// Views hold a measurer by reference and may be handed any implementation:
// ReferenceTextMeasurer (metrics that can be computed by hand, the default in
// tests) or FreeTypeTextMeasurer (real fonts). Implementations are
// immutable after construction and usable from any thread unless they say
// otherwise.
//
// Layout rules:
// - Paragraphs end at "\n", "\r", "\r\n", U+2029 and U+0085; U+2028 ends a
//   line but not a paragraph. A text ending in a paragraph separator gets an
//   empty last line. An empty text has no lines and a zero size.
// - Each paragraph takes its style from its first character. Words wrap at
//   line-break opportunities (ICU); a word wider than the line wraps between
//   grapheme clusters, except a number ("4.5", "1,024"), which stays whole
//   on its line and runs past its end. Trailing white space hangs past the
//   line end. Paragraphs whose own line-break mode clips or truncates are
//   one line.
// - A line's height is the largest ascent + descent + leading of its runs
//   (raised or lowered by baseline offsets; attachments count with their
//   bounds), times the line height multiple when set, then raised to the
//   minimum and lowered to the maximum line height when set. Extra height
//   goes above the text: the baseline sits descent + leading above the
//   line's bottom.
// - Line spacing separates lines of a paragraph; paragraph spacing (after)
//   and paragraph spacing before separate paragraphs. Nothing is added above
//   the first line or below the last one.
// - The first line of a paragraph starts at the first-line head indent, the
//   others at the head indent; a tab moves to the next tab stop, or to the
//   next multiple of the default tab interval past the last one (all tab
//   stops act as left tabs). Alignment shifts each line in the space between
//   the indents; natural follows the paragraph's direction (its first strong
//   character, else the container's direction). Justified lines widen their
//   spaces to reach both indents, except a paragraph's last line, which is
//   laid out as natural.
// - Bidirectional text (ICU's algorithm): each line's clusters and runs are
//   reordered into visual order; hit testing and character rectangles follow
//   the visual positions.
// - Kerning adds to the advance of each cluster of its run.
// - When the line limit or the container height ends the text early, the
//   last line ends by the container's line-break mode: tail truncation keeps
//   what fits of the rest of the paragraph and adds "…", head truncation
//   keeps the end, middle truncation both ends; the other modes stop.
//
//   ReferenceTextMeasurer m;
//   Size s = m.boundingSize(text, 200);
//   TextLayout layout = m.layout(text, {.size = {200, 100}, .maximumNumberOfLines = 2,
//                                       .lineBreakMode = LineBreakMode::byTruncatingTail});
#pragma once

#include <span>
#include <string_view>

#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/text_layout.h"

namespace zorb::ui {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;

  // Vertical metrics of `font`.
  virtual FontLineMetrics lineMetrics(const Font& font) const = 0;
  // Writes the advance of each UTF-16 unit of `text` set in `font` into
  // `out` (same length); the units after the first of a cluster get 0.
  virtual void advances(const Font& font, std::u16string_view text,
                        std::span<double> out) const = 0;

  double lineHeight(const Font& font) const { return lineMetrics(font).lineHeight(); }

  TextLayout layout(const AttributedString& text, const TextContainer& container) const;
  // Bounding size of `text` wrapped at `width` (unlimited by default).
  Size boundingSize(const AttributedString& text,
                    double width = std::numeric_limits<double>::infinity(),
                    int maximumNumberOfLines = 0) const;
  // Size of a plain string on one line in `font` (no wrapping).
  Size size(std::string_view utf8, const Font& font) const;
};

}  // namespace zorb::ui
