// DesktopLinkOpener: opens the links the app opens in the desktop's own
// programs (the browser for web pages, the mail program for mailto), through
// GIO's default handler for the link's scheme, never through a shell.
//
// Opened outside: http and https links with a host, and mailto links. Links
// of the app's own schemes (given at construction) go to `openOwn`, the
// app's way in for its links. Any other scheme (another app's, a file, a
// script) is refused: `canOpen` says no and `open` fails.
//
// Threading: the thread that owns GTK (the window's main-loop thread); it
// starts no thread of its own. `install` wires a window's recorder, which
// must outlive this object's use by it.
//
//   DesktopLinkOpener links({.ownSchemes = {"zorb"}, .openOwn = route});
//   links.install(window.system());
//   window.system().openURL("https://zorb.example/");  // in the browser
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/views/system_recorder.h"

namespace zorb::desktop {

class DesktopLinkOpener {
 public:
  struct Options {
    // The app's own URL schemes, in lower case ("zorb").
    std::vector<std::string> ownSchemes;
    // Opens a link of an own scheme in the app; none: those are refused.
    std::function<void(const std::string& url)> openOwn;
  };

  explicit DesktopLinkOpener(Options options) : options_(std::move(options)) {}

  // Whether `url` would be opened: an own scheme with a way in, or a web or
  // mail link the desktop has a program for.
  bool canOpen(const std::string& url) const;
  // Opens `url`; false when it is refused or the desktop could not start
  // its program.
  bool open(const std::string& url) const;
  // Makes `system` ask and open through this opener (its `canOpenURL` and
  // `opener`).
  void install(ui::SystemRecorder& system) const;

 private:
  enum class Kind { refused, own, outside };
  Kind kindOf(const std::string& url) const;

  Options options_;
};

}  // namespace zorb::desktop
