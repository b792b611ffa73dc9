// DesktopSession: the desktop the desktop pieces' tests run on, made once
// per test program on the test's thread: a virtual X display, a private
// session bus, private XDG folders (data, config, desktop) under a fresh
// folder, and GTK initialised on that thread. The environment is set
// before GTK and GIO first read it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zorb::desktop::testing {

class DesktopSession {
 public:
  // The session, started on the first call; null when it could not start
  // (the reason is printed).
  static DesktopSession* get();

  const std::string& displayName() const { return display_; }
  // The private folder holding the XDG folders.
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path dataHome() const { return root_ / "data"; }
  std::filesystem::path configHome() const { return root_ / "config"; }
  std::filesystem::path desktopFolder() const { return root_ / "Desktop"; }

 private:
  std::string display_;
  std::filesystem::path root_;
};

// Serves GLib's main context (GTK's events, D-Bus replies, child
// processes) until `done` holds or `timeout` passes; whether it holds.
bool serveUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Runs a program (xdotool, ...) found on PATH while serving the main
// context, so the windows it drives answer: 0 when it succeeded, 1 when it
// failed, -1 when it did not start or end in time.
int runServing(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The person focuses this program's window titled `title` once it shows:
// whether it did. The window is found among the program's own windows, not
// by walking the display's tree, which fails when another window goes
// during the walk.
bool focusWindow(const std::string& title);

// A PNG picture of `width` by `height` pixels of one colour.
std::string pngPicture(int width, int height, unsigned rgba);

}  // namespace zorb::desktop::testing
