/*
 * Draws a laid-out text line by line through the context's own fillRect, drawImage and
 * drawGlyphRun, in two passes per line: run backgrounds first, then glyphs or attachments with
 * their decorations.
 */
#include "platform/ui/drawing/graphics_context.h"

#include <algorithm>

namespace zorb::ui {

void GraphicsContext::drawText(const TextLayout& layout, Point origin, const Color& defaultColor) {
  for (const TextLine& line : layout.lines) {
    // A separate pass, so that a run's background cannot cover ink an earlier run of the line
    // extends into it.
    for (const GlyphRun& run : line.runs) {
      if (run.attributes.backgroundColor) {
        fillRect({origin.x + run.origin.x, origin.y + line.rect.minY(), run.width,
                  line.rect.height()},
                 *run.attributes.backgroundColor);
      }
    }
    for (const GlyphRun& run : line.runs) {
      const Color& color = run.attributes.foregroundColor.value_or(defaultColor);
      if (run.attributes.attachment && !run.isTruncationMark) {
        const TextAttachment& a = *run.attributes.attachment;
        // With b from -3 to 12 and the baseline at 100, the target spans 88 to 103.
        Rect b = a.effectiveBounds();
        // Attachment bounds grow upward from the baseline.
        Rect target{origin.x + run.origin.x + b.minX(), origin.y + run.origin.y - b.maxY(),
                    b.width(), b.height()};
        if (a.image) drawImage(*a.image, target, color);
        // Skips glyphs and decorations, even when the attachment has no image.
        continue;
      }
      drawGlyphRun(run, origin, color);
      // 28 pt gives 2; sizes under 14 pt stay at 1.
      double thickness = std::max(1.0, run.font.pointSize() / 14);
      auto decorate = [&](const std::optional<UnderlineStyle>& style,
                          const std::optional<Color>& lineColor, double y) {
        if (!style || *style == UnderlineStyle::none) return;
        double t = *style == UnderlineStyle::thick ? thickness * 2 : thickness;
        fillRect({origin.x + run.origin.x, origin.y + y, run.width, t}, lineColor.value_or(color));
        // Starting 2t lower leaves a gap of t between the lines.
        if (*style == UnderlineStyle::double_) {
          fillRect({origin.x + run.origin.x, origin.y + y + 2 * t, run.width, t},
                   lineColor.value_or(color));
        }
      };
      decorate(run.attributes.underlineStyle, run.attributes.underlineColor,
               run.origin.y + run.font.pointSize() * 0.1);
      decorate(run.attributes.strikethroughStyle, run.attributes.strikethroughColor,
               run.origin.y - run.font.pointSize() * 0.3);
    }
  }
}

}  // namespace zorb::ui
