/*
 * Checks the desktop notification client against a small notification server on the private
 * session bus. The server has its own bus connection, so calls, replies and signals really cross
 * the bus. Tests show a notification, wait until the server has recorded it or the reply has come
 * back, then emit signals or release held replies and see what the client reports. Work arrives
 * through the main loop, so serveUntil drives both sides. Where a test expects that nothing
 * happens, a later message or a round trip marks the point by which it would have happened.
 */
#include "platform/desktop/desktop_notifications.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/platform/desktop/desktop_session.h"

namespace zorb::desktop {
namespace {

using testing::DesktopSession;
using testing::serveUntil;

// The interface GDBus checks calls against. Notify takes eight arguments and returns the
// notification's id; the argument types must agree with the format string that unpacks them in
// called().
constexpr const char* kServerXML = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)";

// A notification server of the test's own on the private session bus: a
// connection of its own that owns the server's name, records each Notify
// and numbers the notifications from 41. It tells the capabilities it is
// given, and holds its answers back while told to.
class NotificationServer {
 public:
  // Keeps copies of the strings, because the message they came from doesn't outlive the call.
  struct Shown {
    std::string app;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
  };

  explicit NotificationServer(std::vector<std::string> capabilities = {"actions"})
      : capabilities_(std::move(capabilities)) {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A private connection, not the shared one from g_bus_get_sync, so that the server is a
    // separate peer on the bus. The message bus flag makes it introduce itself to the bus, which
    // it must do before it can own a name.
    bus_ = g_dbus_connection_new_for_address_sync(
        address, GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kServerXML, nullptr);
    // Only the method handler is filled in, since the interface has no properties to read or
    // write.
    static const GDBusInterfaceVTable vtable = {called, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so a client that sees the name can
    // already call it.
    object_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/Notifications", node->interfaces[0], &vtable,
                                                this, nullptr, nullptr);
    // The registration holds its own reference to the interface, so the parsed description can go.
    g_dbus_node_info_unref(node);
    name_ = g_bus_own_name_on_connection(
        bus_, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer user) { static_cast<NotificationServer*>(user)->owned_ = true; },
        nullptr, this, nullptr);
    // The name is granted through a callback, so the loop has to run until `owned_` is set. Tests
    // check ready() afterwards, because the constructor can't report a failure.
    serveUntil([&] { return owned_; });
  }
  ~NotificationServer() {
    // Undoes the constructor in reverse: name, object, then connection. Giving up the name lets
    // the next server in the same process claim it.
    g_bus_unown_name(name_);
    g_dbus_connection_unregister_object(bus_, object_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
  bool ready() const { return owned_; }
  const std::vector<Shown>& shown() const { return shown_; }
  // While true, Notify calls are still recorded but their replies wait in `held_` until
  // releaseAnswers().
  bool holdAnswers = false;
  void releaseAnswers() {
    // The exchange empties `held_` before replying. Returning a value uses up the invocation, so
    // each must be answered once and not kept. The replies carry id 40, below the counted ones
    // that start at 41.
    for (GDBusMethodInvocation* held : std::exchange(held_, {})) {
      g_dbus_method_invocation_return_value(held, g_variant_new("(u)", 40u));
    }
    // Pushes the replies out before returning, so a round trip started afterwards comes behind
    // them.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }

  void emit(const char* signal, GVariant* parameters) {
    // No destination is named, so the signal is broadcast and the client receives it through its
    // subscription. The call takes over the floating `parameters`, so callers don't release them.
    g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                  signal, parameters, nullptr);
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }

 private:
  static void called(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
                     GDBusMethodInvocation* invocation, gpointer user) {
    auto* self = static_cast<NotificationServer*>(user);
    // The interface declares two methods, so whatever passes this branch is a Notify call.
    if (g_strcmp0(method, "GetCapabilities") == 0) {
      GVariantBuilder list;
      g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
      for (const std::string& capability : self->capabilities_) g_variant_builder_add(&list, "s", capability.c_str());
      // Building the tuple also consumes the builder, so it needs no clearing.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &list));
      return;
    }
    const gchar* app = nullptr;
    guint32 replaces = 0;
    const gchar* icon = nullptr;
    const gchar* summary = nullptr;
    const gchar* body = nullptr;
    GVariantIter* actions = nullptr;
    GVariant* hints = nullptr;
    gint32 timeout = 0;
    // The `&s` strings point into `parameters` and are not freed. The iterator and the hints are
    // handed over to this function, which releases both below.
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                  &timeout);
    Shown shown{app, summary, body, {}};
    const gchar* action = nullptr;
    while (g_variant_iter_next(actions, "&s", &action)) shown.actions.push_back(action);
    g_variant_iter_free(actions);
    g_variant_unref(hints);
    // Recorded before the hold check, so a test can see that a call arrived even though its answer
    // is held back.
    self->shown_.push_back(shown);
    if (self->holdAnswers) {
      self->held_.push_back(invocation);
      return;
    }
    // The size already includes this notification, so the first gets 40 + 1 = 41 and the second
    // 42.
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(u)", static_cast<guint32>(40 + self->shown_.size())));
  }

  GDBusConnection* bus_ = nullptr;
  guint object_ = 0;
  guint name_ = 0;
  bool owned_ = false;
  std::vector<std::string> capabilities_;
  std::vector<Shown> shown_;
  // Invocations still owed a reply; releaseAnswers() gives them up.
  std::vector<GDBusMethodInvocation*> held_;
};

// Waits for a round trip to `name` on the session bus: whatever it sent
// this program before has arrived and been handed on by then.
void roundTrip(const char* name, const char* path) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  bool done = false;
  // Ping belongs to the standard Peer interface, so the server above needs no handler for it. The
  // bus keeps one sender's messages in order, so its reply comes after what that sender sent
  // earlier.
  g_dbus_connection_call(
      bus, name, path, "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer user) {
        // A failed call gives a null reply, but `done` is set either way, so an error ends the
        // wait too.
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (reply) g_variant_unref(reply);
        *static_cast<bool*>(user) = true;
      },
      &done);
  serveUntil([&] { return done; });
  g_object_unref(bus);
}

class DesktopNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(DesktopSession::get()); }
};

TEST_F(DesktopNotificationsTest, ANotificationReachesTheServerAndAClickHandsItsPayloadBack) {
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  // The server is up first, so the client finds it on the bus when it connects.
  auto notifications = DesktopNotifications::connect({.appName = "Zorb"});
  ASSERT_TRUE(notifications) << notifications.error().describe();
  std::vector<std::string> activated;
  (*notifications)->activated = [&](const std::string& payload) { activated.push_back(payload); };
  std::vector<std::uint32_t> ids;
  // Two notifications that differ in their payload alone, so a click shows whether the right
  // payload was kept for each id.
  for (const char* payload : {R"({"link":"zorb://c/1"})", R"({"link":"zorb://c/2"})"}) {
    (*notifications)->show("Task done", "Your summary is ready", payload, [&](Result<std::uint32_t> id) {
      // A fatal check inside a lambda leaves the lambda, not the test. The id is then not added,
      // and the wait below fails.
      ASSERT_TRUE(id) << id.error().describe();
      ids.push_back(*id);
    });
  }
  ASSERT_TRUE(serveUntil([&] { return ids.size() == 2; }));
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{41, 42}));
  ASSERT_EQ(server.shown().size(), 2u);
  EXPECT_EQ(server.shown()[0].app, "Zorb");
  EXPECT_EQ(server.shown()[0].summary, "Task done");
  EXPECT_EQ(server.shown()[0].body, "Your summary is ready");
  // Actions travel as pairs of key and label; "default" is the key for a click on the notification
  // itself.
  EXPECT_EQ(server.shown()[0].actions, (std::vector<std::string>{"default", "Open"}));

  // Another action, a notification not ours, then the person's click on
  // the second one.
  server.emit("ActionInvoked", g_variant_new("(us)", 41u, "dismiss"));
  server.emit("ActionInvoked", g_variant_new("(us)", 99u, "default"));
  server.emit("ActionInvoked", g_variant_new("(us)", 42u, "default"));
  ASSERT_TRUE(serveUntil([&] { return !activated.empty(); }));
  // A closed notification is no longer clicked.
  server.emit("NotificationClosed", g_variant_new("(uu)", 41u, 2u));
  // A click on the closed 41, followed by one on 42. Signals arrive in order, so once the second
  // payload is heard the click on 41 has been dealt with, and the list must hold c/2 twice with no
  // c/1.
  server.emit("ActionInvoked", g_variant_new("(us)", 41u, "default"));
  server.emit("ActionInvoked", g_variant_new("(us)", 42u, "default"));
  ASSERT_TRUE(serveUntil([&] { return activated.size() == 2; }));
  EXPECT_EQ(activated, (std::vector<std::string>{R"({"link":"zorb://c/2"})", R"({"link":"zorb://c/2"})"}));
}

TEST_F(DesktopNotificationsTest, WithoutAServerTheNotificationFailsOnce) {
  auto notifications = DesktopNotifications::connect({});
  ASSERT_TRUE(notifications);
  std::vector<Result<std::uint32_t>> answers;
  (*notifications)->show("Title", "Body", "{}", [&](Result<std::uint32_t> id) { answers.push_back(id); });
  ASSERT_TRUE(serveUntil([&] { return !answers.empty(); }));
  // Gives a second answer time to arrive, so that the count of one below means something.
  roundTrip("org.freedesktop.DBus", "/org/freedesktop/DBus");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers.front());
  EXPECT_EQ(answers.front().error().domain(), "notifications");
}

TEST_F(DesktopNotificationsTest, RepliesArrivingAfterTheNotificationsWentAreDropped) {
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  // Set before the client calls, so the reply is certain to be outstanding when the client goes.
  server.holdAnswers = true;
  bool answered = false;
  {
    auto notifications = DesktopNotifications::connect({});
    ASSERT_TRUE(notifications);
    (*notifications)->show("Title", "Body", "{}", [&](Result<std::uint32_t>) { answered = true; });
    // Waits inside the scope until the server has the call; leaving earlier could end the client
    // before its call was handled.
    ASSERT_TRUE(serveUntil([&] { return server.shown().size() == 1; }));
  }
  server.releaseAnswers();
  // The held reply was sent before this ping's answer on the same connection, so it has reached
  // this program by the time the round trip ends.
  roundTrip("org.freedesktop.Notifications", "/org/freedesktop/Notifications");
  EXPECT_FALSE(answered);
}

TEST_F(DesktopNotificationsTest, TheBodyIsEscapedForAServerThatReadsMarkup) {
  static const struct {
    // The two cases differ by "body-markup" alone, so that capability decides whether `&` and `<`
    // are escaped.
    std::vector<std::string> capabilities;
    const char* expected;
  } cases[] = {
      {{"actions", "body", "body-markup"}, "Tom &amp; Jerry &lt;3 &lt;b&gt;"},
      {{"actions", "body"}, "Tom & Jerry <3 <b>"},
  };
  for (const auto& c : cases) {
    // A new server for each case; the last one gave up the bus name when its scope ended, so this
    // one can take it.
    NotificationServer server(c.capabilities);
    ASSERT_TRUE(server.ready());
    auto notifications = DesktopNotifications::connect({});
    ASSERT_TRUE(notifications);
    bool shown = false;
    (*notifications)->show("Title", "Tom & Jerry <3 <b>", "{}", [&](Result<std::uint32_t>) { shown = true; });
    ASSERT_TRUE(serveUntil([&] { return shown; }));
    ASSERT_EQ(server.shown().size(), 1u);
    EXPECT_EQ(server.shown().front().body, c.expected);
    EXPECT_EQ(server.shown().front().summary, "Title");
  }
}

}  // namespace
}  // namespace zorb::desktop
