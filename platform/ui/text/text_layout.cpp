/*
 * Answers position queries on a finished layout by scanning its lines and clusters, without
 * changing them.
 */
#include "platform/ui/text/text_layout.h"

#include <algorithm>

namespace zorb::ui {

std::optional<size_t> TextLayout::characterIndex(Point p) const {
  if (lines.empty()) return std::nullopt;
  // A point below the last line keeps this one.
  const TextLine* line = &lines.back();
  for (const TextLine& l : lines) {
    if (p.y < l.rect.maxY()) {
      line = &l;
      break;
    }
  }
  if (line->clusters.empty()) return line->range.location;
  for (const TextCluster& c : line->clusters) {
    // Clusters go left to right, so the first whose right edge is past x wins, even when x lies
    // left of it.
    if (p.x < c.x + c.advance) return c.range.location;
  }
  return line->clusters.back().range.location;
}

std::vector<Rect> TextLayout::rects(TextRange range) const {
  std::vector<Rect> out;
  for (const TextLine& l : lines) {
    double x1 = 0, x2 = 0;
    bool any = false;
    for (const TextCluster& c : l.clusters) {
      if (c.range.intersection(range).empty()) continue;
      // In mixed-direction text the range's clusters may lie apart; the rectangle then spans the
      // gap too.
      x1 = any ? std::min(x1, c.x) : c.x;
      x2 = any ? std::max(x2, c.x + c.advance) : c.x + c.advance;
      any = true;
    }
    if (any) out.push_back({x1, l.rect.origin.y, x2 - x1, l.rect.size.height});
  }
  return out;
}

std::optional<size_t> TextLayout::lineIndex(size_t characterIndex) const {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].range.contains(characterIndex)) return i;
  }
  return std::nullopt;
}

}  // namespace zorb::ui
