#include "platform/window/x11_window.h"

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

}  // namespace zorb::window
