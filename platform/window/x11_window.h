// The X11 side of a GDK window, kept out of the other sources: Xlib's
// headers define macros (KeyPress, None, Status) that clash with ordinary
// names.
#pragma once

typedef struct _GdkWindow GdkWindow;

namespace zorb::window {

// The X window's id of `window`; 0 when it has none (not on X11).
unsigned long x11WindowOf(GdkWindow* window);

}  // namespace zorb::window
