// The X11 side of a GDK window, kept out of the other sources: Xlib's
// headers define macros (KeyPress, None, Status) that clash with ordinary
// names.
#pragma once

typedef struct _GdkWindow GdkWindow;

namespace zorb::window {

// The X window's id of `window`; 0 when it has none (not on X11).
unsigned long x11WindowOf(GdkWindow* window);

// Keeps GDK's frame synchronisation of `window` (a toplevel) with the
// compositor on only while the screen's window manager takes part in it
// (it supports _NET_WM_FRAME_DRAWN), checked now and whenever the window
// manager changes. With none taking part, GDK never waits for one, but
// asks the X server whether one came at the end of every frame drawn (a
// round trip a frame); off, it does not. Returns whether it is on. Does
// nothing off X11 (false).
bool followFrameSync(GdkWindow* window);

}  // namespace zorb::window
