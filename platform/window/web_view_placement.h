// WebViewPlacement: where a page shown by a view of the app's windows
// stands in the desktop window, worked out from the view tree as the
// renderer draws it: the view's frame in window points, the part of it a
// person can see (inside the window and every clipping ancestor, such as
// the transcript's scroll view), what of that the rounded corners of the
// view and of its clipping ancestors leave out (a view without corners of
// its own whose rounded, clipping subview fills it, the picture it shows
// of the page, lends the page its corners), what the app draws over it
// (every view later in drawing order, windows in front and a menu the
// system shows, to the pixel: a label's letters, a card's border, a bar),
// its opacity (the product of its ancestors' alpha), and whether it lies in
// a scroll view (a wheel over it scrolls that view, not the page).
//
// Where the page does not show, the window's own frame shows what the
// renderer draws there: the view's picture of the page (its snapshot) with
// whatever the app draws over it, so the page looks rounded and under the
// views in front of it as on the phone.
//
// Not shown: no view, a view outside every shown window, a hidden view or
// ancestor, nothing of it visible or all of it covered, or an alert up over
// its window (the alert takes the screen).
//
// A plain computation on the main loop, over laid-out windows. Draws what
// lies over the page (only where something may) to find its pixels.
//
//   auto placement = placeWebView(chartView.get(), app.windows());
//   if (placement.shown) moveTo(placement.frame);
#pragma once

#include <vector>

#include "platform/ui/core/rect.h"
#include "platform/ui/views/window_stack.h"

namespace zorb::window {

struct WebViewPlacement {
  bool shown = false;
  // In window points.
  ui::Rect frame;
  // What of `frame` may show (window points), less `cut` and `covered`.
  ui::Rect visible;
  // Whole pixels of `visible` (window points) outside the rounded corners,
  // and those drawn over (at least a quarter opaque), each as rectangles
  // that do not overlap (rows of equal runs merged).
  std::vector<ui::Rect> cut;
  std::vector<ui::Rect> covered;
  double alpha = 1;
  bool inScrollView = false;
};

WebViewPlacement placeWebView(const ui::View* host, const ui::WindowStack& windows);

}  // namespace zorb::window
