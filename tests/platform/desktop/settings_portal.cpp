/*
 * Answers the desktop portal's Settings interface on a session bus, from a thread of its own, with
 * a colour scheme the test chooses. The constructor picks the bus, starts serve() on the thread
 * and waits until the name is owned or the connection has failed. From then on read() replies with
 * the current scheme, and change() replaces it and signals the new one. The destructor ends the
 * loop and joins the thread before it frees what the thread uses.
 */
#include "tests/platform/desktop/settings_portal.h"

#include <chrono>

namespace zorb::desktop::testing {
namespace {

// GDBus checks incoming calls against this description, so a Read must carry two strings to reach
// read().
constexpr const char* kPortalXML = R"(
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
    </method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)";

}  // namespace

SettingsPortal::SettingsPortal(guint32 scheme, Bus bus) : scheme_(scheme) {
  if (bus == Bus::ownPrivate) {
    privateBus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(privateBus_);
    address_ = g_test_dbus_get_bus_address(privateBus_);
  } else {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // An address that cannot be found becomes an empty string; connecting then fails in serve(),
    // which ends the constructor's wait.
    address_ = address ? address : "";
    g_free(address);
  }
  // A context of its own lets the portal answer even while the test's thread is blocked in a call
  // to it.
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  // Started only once the address, context and loop are set, because serve() uses all three.
  thread_ = std::thread([this] { serve(); });
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping, so a notification sent before the lock was taken is
  // not missed. After ten seconds the constructor returns regardless.
  started_.wait_for(lock, std::chrono::seconds(10), [this] { return owned_ || (startedServing_ && !connection_); });
}

SettingsPortal::~SettingsPortal() {
  // Quits from inside the loop, so a loop that has not begun running yet
  // still ends.
  GSource* quit = g_idle_source_new();
  g_source_set_callback(
      quit,
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_, nullptr);
  g_source_attach(quit, context_);
  g_source_unref(quit);
  // serve() uses the loop and context until it returns, so they are released only after this. A
  // private bus goes down last, once the connection has been closed.
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
  if (privateBus_) {
    g_test_dbus_down(privateBus_);
    g_object_unref(privateBus_);
  }
}

void SettingsPortal::change(guint32 scheme) {
  // Stored before the signal goes out, so a client that reads again on hearing it gets the new
  // value.
  scheme_ = scheme;
  if (!connection_) return;
  // No destination is named, so the signal is broadcast. For scheme 1 it carries
  // "org.freedesktop.appearance", "color-scheme" and a variant holding uint32 1.
  g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/portal/desktop",
                                "org.freedesktop.portal.Settings", "SettingChanged",
                                g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                              g_variant_new_uint32(scheme)),
                                nullptr);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

void SettingsPortal::serve() {
  // GDBus delivers calls and name callbacks to the context that is the thread's default at
  // registration, so this has to come first.
  g_main_context_push_thread_default(context_);
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  guint object = 0;
  guint name = 0;
  if (connection) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPortalXML, nullptr);
    static const GDBusInterfaceVTable vtable = {read, nullptr, nullptr, {}};
    // Registered before the name is requested, so whoever sees the name appear also finds the
    // object.
    object = g_dbus_connection_register_object(connection, "/org/freedesktop/portal/desktop", node->interfaces[0],
                                               &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    name = g_bus_own_name_on_connection(
        connection, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer user) {
          auto* self = static_cast<SettingsPortal*>(user);
          std::lock_guard lock(self->mutex_);
          self->owned_ = true;
          self->started_.notify_all();
        },
        nullptr, this, nullptr);
  }
  {
    std::lock_guard lock(mutex_);
    // Published even when null: together with startedServing_ that tells the constructor the
    // connection failed.
    connection_ = connection;
    startedServing_ = true;
    started_.notify_all();
  }
  // Runs without a connection too, so the destructor's quit source always has a loop to end. The
  // name-acquired callback also arrives from here.
  g_main_loop_run(loop_);
  if (connection) {
    g_bus_unown_name(name);
    g_dbus_connection_unregister_object(connection, object);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  g_main_context_pop_thread_default(context_);
}

void SettingsPortal::read(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                          GDBusMethodInvocation* invocation, gpointer user) {
  auto* self = static_cast<SettingsPortal*>(user);
  // Counted before the reply is sent, so a caller holding its answer finds that read included.
  ++self->reads_;
  // The portal's Read answers the value inside a variant of its own.
  g_dbus_method_invocation_return_value(invocation,
                                        g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(self->scheme_))));
}

}  // namespace zorb::desktop::testing
