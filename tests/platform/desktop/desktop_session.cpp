/*
 * Builds one GTK session for the whole process and provides helpers that wait while GLib's default
 * main context keeps turning. DesktopSession::get() comes first, because it sets the environment
 * and initialises GTK, and the helpers then run on that same thread. Waiting goes through
 * serveUntil: runServing uses it to await a child's exit, and focusWindow to await a mapped window
 * before passing its X id to xdotool through runServing.
 */
#include "tests/platform/desktop/desktop_session.h"

#include <gio/gio.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/webkit/virtual_display.h"

namespace zorb::desktop::testing {
namespace {

// Owns what must live as long as the session. get() never deletes a finished one, so the display
// and bus last until the process ends.
struct Started {
  std::unique_ptr<webkit::VirtualDisplay> display;
  GTestDBus* bus = nullptr;
  DesktopSession session;
};

}  // namespace

DesktopSession* DesktopSession::get() {
  // The static runs this lambda once and keeps its result, null included, so a failed start is not
  // tried again by later calls.
  static Started* started = [] () -> Started* {
    auto* s = new Started();
    auto display = webkit::VirtualDisplay::start();
    if (!display) {
      std::fprintf(stderr, "no virtual display: %s\n", display.error().describe().c_str());
      return nullptr;
    }
    s->display = std::move(*display);
    char folder[] = "/tmp/zorb-desktop-XXXXXX";
    // mkdtemp writes the chosen name over the X's, hence a writable array.
    if (!mkdtemp(folder)) return nullptr;
    s->session.root_ = folder;
    s->session.display_ = s->display->name();
    for (const char* sub : {"data/applications", "config", "cache", "Desktop", "share"}) {
      std::filesystem::create_directories(s->session.root_ / sub);
    }
    // The desktop folder is the one the user-dirs file names.
    FILE* dirs = std::fopen((s->session.root_ / "config" / "user-dirs.dirs").c_str(), "w");
    if (dirs) {
      std::fprintf(dirs, "XDG_DESKTOP_DIR=\"%s\"\n", (s->session.root_ / "Desktop").c_str());
      std::fclose(dirs);
    }
    setenv("XDG_DATA_HOME", (s->session.root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (s->session.root_ / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (s->session.root_ / "cache").c_str(), 1);
    // The private share folder is searched first; the system folders behind it still supply shared
    // data.
    setenv("XDG_DATA_DIRS", ((s->session.root_ / "share").string() + ":/usr/local/share:/usr/share").c_str(), 1);
    setenv("GIO_USE_VFS", "local", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GTK_THEME", "Adwaita", 1);
    unsetenv("GTK_USE_PORTAL");
    s->bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(s->bus);
    // GTestDBus may clear DISPLAY; the virtual one is set afterwards.
    setenv("DISPLAY", s->session.display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // Must precede GTK's initialisation. focusWindow needs X11 windows, since it asks GDK for an X
    // id.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
      std::fprintf(stderr, "GTK did not start on %s\n", s->session.display_.c_str());
      return nullptr;
    }
    return s;
  }();
  return started ? &started->session : nullptr;
}

bool serveUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Wakes the blocking iteration now and then to look at `done` again.
  const guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  // Checked before the deadline, so even a zero timeout tests `done` once.
  bool held = done();
  while (!held && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    held = done();
  }
  g_source_remove(tick);
  return held;
}

int runServing(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  std::vector<gchar*> args;
  for (const std::string& a : argv) args.push_back(const_cast<gchar*>(a.c_str()));
  args.push_back(nullptr);
  GPid pid = 0;
  // The child is left unreaped because the watch below has to collect its exit status itself.
  if (!g_spawn_async(nullptr, args.data(), nullptr,
                     GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &pid,
                     nullptr)) {
    return -1;
  }
  // -2 means still running; the watch replaces it with 0 for a clean exit, or 1 for a non-zero
  // exit or a signal.
  int status = -2;
  g_child_watch_add(pid, [](GPid child, gint wait, gpointer user) {
    *static_cast<int*>(user) = g_spawn_check_wait_status(wait, nullptr) ? 0 : 1;
    g_spawn_close_pid(child);
  }, &status);
  if (!serveUntil([&] { return status != -2; }, timeout)) {
    // Ended here, and waited for, so the watch never outlives `status`.
    kill(pid, SIGKILL);
    serveUntil([&] { return status != -2; });
    return -1;
  }
  return status;
}

bool focusWindow(const std::string& title) {
  unsigned long window = 0;
  const bool shown = serveUntil([&] {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !window; w = w->next) {
      GtkWidget* widget = GTK_WIDGET(w->data);
      // Mapped, not merely visible: by then the widget has a GDK window whose id can be read.
      // g_strcmp0 accepts an untitled window's null title.
      if (gtk_widget_get_mapped(widget) && g_strcmp0(gtk_window_get_title(GTK_WINDOW(widget)), title.c_str()) == 0) {
        window = gdk_x11_window_get_xid(gtk_widget_get_window(widget));
      }
    }
    g_list_free(windows);
    return window != 0;
  });
  // With --sync xdotool waits for the focus change, so the main context must keep serving the
  // window meanwhile.
  return shown && runServing({"xdotool", "windowfocus", "--sync", std::to_string(window)}) == 0;
}

// The colour is read as 0xRRGGBBAA: 0xff0000ff gives opaque red. The result holds binary data,
// zero bytes included, so its length comes from size().
std::string pngPicture(int width, int height, unsigned rgba) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, rgba);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
  std::string bytes(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

}  // namespace zorb::desktop::testing
