// layoutAudit: a walk of a laid-out view tree that reports what a person
// would see as broken on the drawn screen:
// - text cut by its frame: a label whose text does not all fit its bounds
//   (lines dropped, or a line wider than the bounds) although the label
//   declares no truncation (a line limit with a truncating mode), or a text
//   view whose laid-out text runs past its bottom;
// - text overlapping other text: the drawn lines of two texts meet, and no
//   filled view drawn between them covers the place they meet (text under a
//   blur is a backdrop and overlaps nothing);
// - a text or an image partly outside the window, or partly cut off by an
//   ancestor that clips to its bounds (an image larger than that limit
//   along the cut is a picture cropped to fill, as meant);
// - an image drawn as the missing-artwork stand-in (a symbol or asset
//   without artwork, as the renderer decides it).
//
// The walk sees what the renderer draws: hidden views, views with alpha
// below 0.01 and views squashed flat are skipped with their subtrees, and so
// are subtrees drawn wholly where nothing shows (a page parked beside the
// window, a row folded away). What lies outside a scroll view's visible
// bounds (scrolled content, a pager's other pages) is there by design and
// never reported as outside or clipped. Text is measured as the views lay
// it out for drawing, with the text measurer of their window.
//
// Main loop only (it reads views). Lay the tree out first; the walk does not.
//
//   for (const LayoutFinding& f : layoutAudit(*window)) std::puts(describe(f).c_str());
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/core/rect.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

enum class LayoutFindingKind { textCut, textOverlap, outsideWindow, clippedByParent, missingArtwork };

// "text-cut", "text-overlap", "outside-window", "clipped-by-parent",
// "missing-artwork".
std::string_view layoutFindingKindName(LayoutFindingKind kind);

struct LayoutFinding {
  LayoutFindingKind kind = LayoutFindingKind::textCut;
  // The view's identifier: its accessibility identifier when set, else its
  // class with its text (the first 40 characters) or its image's name, as
  // in `Label "Send"` or `ImageView zorb-logo`.
  std::string view;
  // Class names from the root down, each with its index among its
  // siblings: "Window/HostingView[0]/VStack[1]/Label[2]".
  std::string path;
  // The text (text findings) or the image's name.
  std::string text;
  // In the root's coordinates: what the view draws (the text's lines, the
  // image's rectangle within the view).
  Rect frame;
  // In the root's coordinates: the overlapped text's lines, the clipping
  // ancestor's or the root's bounds, the label's bounds for cut text.
  Rect limit;
  // Text overlap: the other text's identifier; missing artwork: "symbol"
  // or "asset".
  std::string other;
  // Text overlap: the other text's path; clipping: the ancestor's.
  std::string otherPath;
};

// Findings in the order the views are drawn, overlaps last.
std::vector<LayoutFinding> layoutAudit(const View& root);

// One line: the kind, the view, the frames, the other party, and the end of
// the view's path without the declarative layer's wrapper views.
std::string describe(const LayoutFinding& finding);

}  // namespace zorb::ui
