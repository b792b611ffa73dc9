#include "platform/window/x11_window.h"

#include <gdk/gdkx.h>

namespace zorb::window {

unsigned long x11WindowOf(GdkWindow* window) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return 0;
  return gdk_x11_window_get_xid(window);
}

}  // namespace zorb::window
