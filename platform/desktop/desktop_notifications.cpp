#include "platform/desktop/desktop_notifications.h"

#include <gio/gio.h>

#include <map>
#include <utility>

#include "platform/ui/views/ui_thread.h"

namespace zorb::desktop {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The action a click on the notification's body invokes.
constexpr const char* kDefaultAction = "default";

Error notificationError(std::string message) { return Error("notifications", std::move(message)); }

}  // namespace

struct DesktopNotifications::State {
  GDBusConnection* bus = nullptr;
  GCancellable* cancellable = nullptr;
  guint actionSignal = 0;
  guint closedSignal = 0;
  Options options;
  DesktopNotifications* owner = nullptr;
  // The payloads of the notifications on screen, by the server's number.
  std::map<std::uint32_t, std::string> shown;

  ~State() {
    g_cancellable_cancel(cancellable);
    g_dbus_connection_signal_unsubscribe(bus, actionSignal);
    g_dbus_connection_signal_unsubscribe(bus, closedSignal);
    g_object_unref(cancellable);
    g_object_unref(bus);
  }
};

namespace {

using NotificationsState = DesktopNotifications::State;

void actionInvoked(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                   gpointer user) {
  auto* state = static_cast<NotificationsState*>(user);
  guint32 id = 0;
  const gchar* action = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &action);
  auto it = state->shown.find(id);
  if (it == state->shown.end() || g_strcmp0(action, kDefaultAction) != 0) return;
  std::string payload = it->second;
  if (state->owner && state->owner->activated) state->owner->activated(payload);
}

void notificationClosed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer user) {
  auto* state = static_cast<NotificationsState*>(user);
  guint32 id = 0;
  guint32 reason = 0;
  g_variant_get(parameters, "(uu)", &id, &reason);
  state->shown.erase(id);
}

struct Pending {
  std::weak_ptr<NotificationsState> state;
  std::string payload;
  std::function<void(Result<std::uint32_t>)> shown;
};

void notifyAnswered(GObject* source, GAsyncResult* result, gpointer user) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(user));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  auto state = pending->state.lock();
  if (!state) {
    // The notifications went first: nothing waits for this reply.
    if (error) g_error_free(error);
    if (reply) g_variant_unref(reply);
    return;
  }
  if (!reply) {
    Error failure = notificationError(error ? error->message : "no reply");
    if (error) g_error_free(error);
    if (pending->shown) pending->shown(failure);
    return;
  }
  guint32 id = 0;
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  state->shown[id] = std::move(pending->payload);
  if (pending->shown) pending->shown(static_cast<std::uint32_t>(id));
}

}  // namespace

Result<std::unique_ptr<DesktopNotifications>> DesktopNotifications::connect(Options options) {
  ZORB_ASSERT_UI_THREAD();
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    Error failure = notificationError(std::string("no session bus: ") + (error ? error->message : "unknown"));
    if (error) g_error_free(error);
    return failure;
  }
  auto state = std::make_shared<NotificationsState>();
  state->bus = bus;
  state->cancellable = g_cancellable_new();
  state->options = std::move(options);
  // Signals of the server only, matched by its interface and path (any
  // sender may own the name later).
  state->actionSignal = g_dbus_connection_signal_subscribe(bus, nullptr, kInterface, "ActionInvoked", kPath, nullptr,
                                                           G_DBUS_SIGNAL_FLAGS_NONE, actionInvoked, state.get(),
                                                           nullptr);
  state->closedSignal = g_dbus_connection_signal_subscribe(bus, nullptr, kInterface, "NotificationClosed", kPath,
                                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, notificationClosed,
                                                           state.get(), nullptr);
  std::unique_ptr<DesktopNotifications> made(new DesktopNotifications(state));
  state->owner = made.get();
  return made;
}

DesktopNotifications::~DesktopNotifications() {
  ZORB_ASSERT_UI_THREAD();
  state_->owner = nullptr;
}

void DesktopNotifications::show(const std::string& title, const std::string& body, std::string payload,
                                std::function<void(Result<std::uint32_t>)> shown) {
  ZORB_ASSERT_UI_THREAD();
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", "Open");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("zorb"));
  GVariant* parameters = g_variant_new("(susssasa{sv}i)", state_->options.appName.c_str(), 0u,
                                       state_->options.icon.c_str(), title.c_str(), body.c_str(), &actions, &hints,
                                       -1);
  auto* pending = new Pending{state_, std::move(payload), std::move(shown)};
  g_dbus_connection_call(state_->bus, kService, kPath, kInterface, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, state_->cancellable, notifyAnswered, pending);
}

}  // namespace zorb::desktop
