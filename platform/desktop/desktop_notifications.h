// DesktopNotifications: the app's notifications as the desktop's, through
// the notification server on the session bus (org.freedesktop.Notifications,
// over GIO's D-Bus). A click on a shown notification hands its payload back
// through `activated`, as a tapped notification does on the phone; the
// notification goes when the server closes it.
//
// Threading: the thread that owns GTK and GLib's main context (the window's
// main-loop thread); replies and the server's signals arrive there. It
// starts no thread of its own. Replies still under way when it goes are
// dropped.
//
//   auto notifications = DesktopNotifications::connect({});
//   (*notifications)->activated = [&](const std::string& payload) { handle(payload); };
//   (*notifications)->show("Task done", "Your summary is ready", R"({"link":"zorb://c/1"})");
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/result.h"

namespace zorb::desktop {

class DesktopNotifications {
 public:
  struct Options {
    // The name the server shows as the sender.
    std::string appName = "Zorb";
    // An icon's name in the desktop's theme or a file's path; none: the
    // server's own.
    std::string icon;
  };

  // Connects to the session bus; fails when there is none.
  static Result<std::unique_ptr<DesktopNotifications>> connect(Options options);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // Asks the server to show a notification. `shown` hears, once, the
  // server's number for it or why it was not shown (no server on the bus).
  // `payload` is what `activated` gets when the person clicks it.
  void show(const std::string& title, const std::string& body, std::string payload,
            std::function<void(Result<std::uint32_t>)> shown = {});
  // The payloads of the person's clicks, in their order.
  std::function<void(const std::string& payload)> activated;

  struct State;

 private:
  explicit DesktopNotifications(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace zorb::desktop
