// The X11 side of a GDK window, kept out of the other sources: Xlib's
// headers define macros (KeyPress, None, Status) that clash with ordinary
// names.
#pragma once

#include <vector>

#include "platform/ui/render/sketch_context.h"

typedef struct _GdkWindow GdkWindow;
typedef struct _cairo_surface cairo_surface_t;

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

// Copies rectangles of an image straight to an X window, as GDK's own
// painting ends by doing, without GDK's paint cycle around it (its expose
// handling and its buffer for the frame). The X server clips the copy to
// what of the window shows and to its native children; GDK's client-side
// windows inside it are the caller's to keep out of the way. Keeps a
// graphics context of the last window it drew on.
class X11Presenter {
 public:
  X11Presenter() = default;
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // Copies `rects` (pixels of `image`, an image surface of device scale 1)
  // to `native`'s X window, the image's origin at pixel (x, y) of it, and
  // sends the copy to the server. False, copying nothing, when `native` is
  // not a realized X11 window with one of its own, or its visual holds
  // pixels otherwise than the image (not 32-bit words of 8-bit red, green
  // and blue).
  bool present(GdkWindow* native, cairo_surface_t* image, int x, int y, const std::vector<ui::PixelRect>& rects);
  // Lets go of the graphics context of the window drawn on, which must be
  // done before that X window goes.
  void forget();

 private:
  // The display and window drawn on last, and a graphics context of theirs.
  void* display_ = nullptr;
  void* gc_ = nullptr;
  unsigned long xid_ = 0;
};

}  // namespace zorb::window
