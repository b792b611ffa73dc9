/*
 * Ties GDK windows to raw Xlib calls: it looks up X ids, sets GDK's frame synchronisation by what
 * the window manager supports, and puts cairo pixels on a window. The public functions turn away
 * null and non-X11 windows before any X11 call. present() keeps one graphics context together with
 * the display and id it was made for, and forget() clears the three as a unit.
 */
#include "platform/window/x11_window.h"

#include <cairo.h>
#include <gdk/gdkx.h>

namespace zorb::window {

unsigned long x11WindowOf(GdkWindow* window) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return 0;
  return gdk_x11_window_get_xid(window);
}

namespace {

bool syncWithWindowManager(GdkWindow* window) {
  const bool on =
      gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(window), gdk_atom_intern_static_string("_NET_WM_FRAME_DRAWN"));
  gdk_x11_window_set_frame_sync_enabled(window, on);
  return on;
}

void onWindowManagerChanged(GdkX11Screen*, gpointer window) { syncWithWindowManager(static_cast<GdkWindow*>(window)); }

}  // namespace

bool followFrameSync(GdkWindow* window) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return false;
  // Dropping the earlier handler keeps a repeated call from stacking a second one. The match is on
  // function and window, so other windows' handlers on the same screen stay.
  g_signal_handlers_disconnect_by_func(gdk_window_get_screen(window), reinterpret_cast<gpointer>(onWindowManagerChanged),
                                       window);
  // Connected as an object, the handler goes when the window is finalized, so it never runs on a
  // dead pointer.
  g_signal_connect_object(gdk_window_get_screen(window), "window-manager-changed", G_CALLBACK(onWindowManagerChanged),
                          window, G_CONNECT_DEFAULT);
  return syncWithWindowManager(window);
}

X11Presenter::~X11Presenter() { forget(); }

void X11Presenter::forget() {
  if (gc_) XFreeGC(static_cast<Display*>(display_), static_cast<GC>(gc_));
  gc_ = nullptr;
  display_ = nullptr;
  xid_ = 0;
}

bool X11Presenter::present(GdkWindow* native, cairo_surface_t* image, int x, int y,
                           const std::vector<ui::PixelRect>& rects) {
  if (!native || !GDK_IS_X11_WINDOW(native) || !gdk_window_has_native(native)) return false;
  if (cairo_image_surface_get_format(image) != CAIRO_FORMAT_RGB24 &&
      cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32) {
    return false;
  }
  // The image's pixels go as they are: 32 bits each, red, green and blue
  // in the window's visual where cairo holds them.
  Visual* visual = gdk_x11_visual_get_xvisual(gdk_window_get_visual(native));
  const int depth = gdk_visual_get_depth(gdk_window_get_visual(native));
  if ((depth != 24 && depth != 32) || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF) {
    return false;
  }
  Display* display = gdk_x11_display_get_xdisplay(gdk_window_get_display(native));
  const unsigned long xid = gdk_x11_window_get_xid(native);
  if (xid == 0) return false;
  // Ids are unique only within one display, so both are compared. At first xid_ is 0 and cannot
  // equal a valid id, which forces the first context to be made.
  if (xid != xid_ || display != display_) {
    forget();
    gc_ = XCreateGC(display, xid, 0, nullptr);
    display_ = display;
    xid_ = xid;
  }
  // Pending cairo drawing must reach the image's memory before its bytes are read directly.
  cairo_surface_flush(image);
  // This stack header only borrows cairo's buffer; destroying it through Xlib would free memory
  // that the surface owns.
  XImage pixels{};
  pixels.width = cairo_image_surface_get_width(image);
  pixels.height = cairo_image_surface_get_height(image);
  pixels.format = ZPixmap;
  pixels.data = reinterpret_cast<char*>(cairo_image_surface_get_data(image));
  // cairo's pixels are words in the machine's order.
  pixels.byte_order = G_BYTE_ORDER == G_LITTLE_ENDIAN ? LSBFirst : MSBFirst;
  pixels.bitmap_unit = 32;
  pixels.bitmap_bit_order = pixels.byte_order;
  pixels.bitmap_pad = 32;
  pixels.depth = depth;
  pixels.bytes_per_line = cairo_image_surface_get_stride(image);
  pixels.bits_per_pixel = 32;
  pixels.red_mask = visual->red_mask;
  pixels.green_mask = visual->green_mask;
  pixels.blue_mask = visual->blue_mask;
  if (!XInitImage(&pixels)) return false;
  for (const ui::PixelRect& r : rects) {
    // The far edges are exclusive: with x = 5, a rectangle from x0 = 10 to x1 = 30 puts 20 columns
    // at window column 15.
    XPutImage(display, xid, static_cast<GC>(gc_), &pixels, r.x0, r.y0, x + r.x0, y + r.y0,
              static_cast<unsigned>(r.x1 - r.x0), static_cast<unsigned>(r.y1 - r.y0));
  }
  XFlush(display);
  return true;
}

}  // namespace zorb::window
