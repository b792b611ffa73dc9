// WebViewPlacement: where a page shown by a view of the app's windows
// stands in the desktop window, worked out from the view tree as the
// renderer draws it: the view's frame in window points, the part of it a
// person can see (inside the window and every clipping ancestor, such as
// the transcript's scroll view, less what the app draws over it: views
// later in drawing order with an opaque enough background or an effect
// view's blur, windows in front, a menu the system shows), its opacity (the
// product of its ancestors' alpha), and whether it lies in a scroll view
// (a wheel over it scrolls that view, not the page).
//
// Not shown: no view, a view outside every shown window, a hidden view or
// ancestor, nothing of it visible, or an alert up over its window (the
// alert takes the screen).
//
// A plain computation on the main loop, over laid-out windows.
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
  // What of `frame` may show (window points), less each of `covered`.
  ui::Rect visible;
  std::vector<ui::Rect> covered;
  double alpha = 1;
  bool inScrollView = false;
};

WebViewPlacement placeWebView(const ui::View* host, const ui::WindowStack& windows);

}  // namespace zorb::window
