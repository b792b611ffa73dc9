// SettingsPortal: the desktop's settings portal (org.freedesktop.portal.Settings
// at /org/freedesktop/portal/desktop, owning org.freedesktop.portal.Desktop),
// of a test's own, served on a thread of its own: it answers the colour
// scheme it is given (0 no preference, 1 prefers dark, 2 prefers light) and
// announces its changes.
//
// On the session bus of the process's environment, or on a private bus of
// its own (`address()` names it, for a program the test starts). Made and
// used on the test's thread; it stops serving when it goes.
//
//   SettingsPortal portal(1, SettingsPortal::Bus::ownPrivate);
//   ASSERT_TRUE(portal.ready());
//   start({}, {"DBUS_SESSION_BUS_ADDRESS=" + portal.address()});
//   portal.change(2);
#pragma once

#include <gio/gio.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zorb::desktop::testing {

class SettingsPortal {
 public:
  enum class Bus { session, ownPrivate };

  explicit SettingsPortal(guint32 scheme, Bus bus = Bus::session);
  ~SettingsPortal();
  SettingsPortal(const SettingsPortal&) = delete;
  SettingsPortal& operator=(const SettingsPortal&) = delete;

  // Whether it owns the portal's name (waited for, up to 10 s, when made).
  bool ready() const { return owned_; }
  const std::string& address() const { return address_; }
  // How many times the colour scheme was read.
  int reads() const { return reads_; }

  // Answers `scheme` from now on and announces it.
  void change(guint32 scheme);

 private:
  void serve();
  static void read(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                   GDBusMethodInvocation* invocation, gpointer user);

  std::atomic<guint32> scheme_;
  std::atomic<int> reads_ = 0;
  GTestDBus* privateBus_ = nullptr;
  std::string address_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  // Set by the serving thread before it serves; none when the bus could
  // not be reached.
  GDBusConnection* connection_ = nullptr;
  std::mutex mutex_;
  std::condition_variable started_;
  bool startedServing_ = false;
  std::atomic<bool> owned_ = false;
  std::thread thread_;
};

}  // namespace zorb::desktop::testing
