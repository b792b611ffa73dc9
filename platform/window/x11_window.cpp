#include "platform/window/x11_window.h"

#include <cairo-xlib.h>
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
  g_signal_handlers_disconnect_by_func(gdk_window_get_screen(window), reinterpret_cast<gpointer>(onWindowManagerChanged),
                                       window);
  g_signal_connect_object(gdk_window_get_screen(window), "window-manager-changed", G_CALLBACK(onWindowManagerChanged),
                          window, G_CONNECT_DEFAULT);
  return syncWithWindowManager(window);
}

X11Presenter::~X11Presenter() { forget(); }

void X11Presenter::forget() {
  if (target_) cairo_surface_destroy(target_);
  target_ = nullptr;
  xid_ = 0;
}

bool X11Presenter::present(GdkWindow* native, cairo_surface_t* image, int x, int y,
                           const std::vector<ui::PixelRect>& rects) {
  if (!native || !GDK_IS_X11_WINDOW(native) || !gdk_window_has_native(native)) return false;
  const unsigned long xid = gdk_x11_window_get_xid(native);
  if (xid == 0) return false;
  const int scale = gdk_window_get_scale_factor(native);
  const int width = gdk_window_get_width(native) * scale;
  const int height = gdk_window_get_height(native) * scale;
  if (xid != xid_) forget();
  if (!target_) {
    target_ = cairo_xlib_surface_create(gdk_x11_display_get_xdisplay(gdk_window_get_display(native)), xid,
                                        gdk_x11_visual_get_xvisual(gdk_window_get_visual(native)), width, height);
    xid_ = xid;
  } else if (cairo_xlib_surface_get_width(target_) != width || cairo_xlib_surface_get_height(target_) != height) {
    cairo_xlib_surface_set_size(target_, width, height);
  }
  cairo_t* cr = cairo_create(target_);
  for (const ui::PixelRect& r : rects) cairo_rectangle(cr, x + r.x0, y + r.y0, r.x1 - r.x0, r.y1 - r.y0);
  cairo_clip(cr);
  cairo_set_source_surface(cr, image, x, y);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target_);
  gdk_display_flush(gdk_window_get_display(native));
  return true;
}

}  // namespace zorb::window
