/*
 * Sends notifications over D-Bus and matches the server's later signals to them by number.
 * `connect` subscribes to the signals and asks for the server's capabilities; until that answer
 * comes, `show` queues, and afterwards it sends at once. A reply to `send` files the payload under
 * the server's number, where a click finds it and a close removes it. All of this lives in a
 * shared `State`: replies hold it weakly, so they may arrive after it has gone, while the signal
 * handlers use a plain pointer, which is why its destructor unsubscribes them.
 */
#include "platform/desktop/desktop_notifications.h"

#include <gio/gio.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/views/ui_thread.h"

namespace zorb::desktop {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The action a click on the notification's body invokes.
constexpr const char* kDefaultAction = "default";

Error notificationError(std::string message) { return Error("notifications", std::move(message)); }

// A notification asked for, until the server answers with its number.
struct Pending {
  std::weak_ptr<DesktopNotifications::State> state;
  std::string title;
  std::string body;
  std::string payload;
  std::function<void(Result<std::uint32_t>)> shown;
};

}  // namespace

// Held by the owner and, briefly, by a reply being handled, so it can outlast the owner for the
// length of a callback.
struct DesktopNotifications::State {
  GDBusConnection* bus = nullptr;
  GCancellable* cancellable = nullptr;
  guint actionSignal = 0;
  guint closedSignal = 0;
  Options options;
  DesktopNotifications* owner = nullptr;
  // The payloads of the notifications on screen, by the server's number.
  std::map<std::uint32_t, std::string> shown;
  // Whether the server reads the body as markup; unknown until it answers
  // (or fails to), and the notifications asked for meanwhile wait.
  std::optional<bool> bodyMarkup;
  std::vector<std::unique_ptr<Pending>> waiting;

  // Cancelled calls still report back, and their callbacks then find the weak pointer expired. The
  // unsubscribing matters because both handlers got this state's bare address. Notifications still
  // in `waiting` go unsent, their `shown` uncalled.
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
  // Erasing an unknown number does nothing, and a click signal that comes after the close finds no
  // payload and is dropped. The reason is not used.
  state->shown.erase(id);
}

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
  // Filed before `shown` runs, so the payload is in place by the time the caller learns the
  // number. A number the server uses again takes the newer payload.
  state->shown[id] = std::move(pending->payload);
  if (pending->shown) pending->shown(static_cast<std::uint32_t>(id));
}

void send(NotificationsState& state, std::unique_ptr<Pending> pending) {
  // A server that reads markup would take "<" and "&" in the text for tags.
  gchar* body = state.bodyMarkup.value_or(false) ? g_markup_escape_text(pending->body.c_str(), -1)
                                                 : g_strdup(pending->body.c_str());
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", "Open");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("zorb"));
  // The 0 asks for a new notification instead of replacing one, and the -1 leaves the time on
  // screen to the server. The variant copies the strings and uses up both builders, so `body` can
  // be freed right after.
  GVariant* parameters = g_variant_new("(susssasa{sv}i)", state.options.appName.c_str(), 0u,
                                       state.options.icon.c_str(), pending->title.c_str(), body, &actions, &hints, -1);
  g_free(body);
  // `release` passes ownership to `notifyAnswered`, which GIO calls once even when the call fails
  // or is cancelled.
  g_dbus_connection_call(state.bus, kService, kPath, kInterface, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, state.cancellable, notifyAnswered, pending.release());
}

void capabilitiesAnswered(GObject* source, GAsyncResult* result, gpointer user) {
  std::unique_ptr<std::weak_ptr<NotificationsState>> weak(static_cast<std::weak_ptr<NotificationsState>*>(user));
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  // Stays false when the call fails, so the body is then sent as it stands and the queue is still
  // emptied.
  bool markup = false;
  if (reply) {
    GVariantIter* capabilities = nullptr;
    g_variant_get(reply, "(as)", &capabilities);
    const gchar* capability = nullptr;
    while (g_variant_iter_next(capabilities, "&s", &capability)) {
      markup = markup || g_strcmp0(capability, "body-markup") == 0;
    }
    g_variant_iter_free(capabilities);
    g_variant_unref(reply);
  }
  auto state = weak->lock();
  if (!state) return;
  state->bodyMarkup = markup;
  // Sent in the order they were asked for. `bodyMarkup` is set by now, so `send` knows whether to
  // escape and nothing new joins the queue.
  for (auto& pending : std::exchange(state->waiting, {})) send(*state, std::move(pending));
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
  // Signals of the server only, matched by its interface and path; a
  // number of no notification shown here is ignored.
  state->actionSignal = g_dbus_connection_signal_subscribe(bus, nullptr, kInterface, "ActionInvoked", kPath, nullptr,
                                                           G_DBUS_SIGNAL_FLAGS_NONE, actionInvoked, state.get(),
                                                           nullptr);
  state->closedSignal = g_dbus_connection_signal_subscribe(bus, nullptr, kInterface, "NotificationClosed", kPath,
                                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, notificationClosed,
                                                           state.get(), nullptr);
  // The weak pointer is boxed on the heap as the callback's user data; `capabilitiesAnswered`
  // frees the box even if the state has gone.
  g_dbus_connection_call(bus, kService, kPath, kInterface, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, state->cancellable, capabilitiesAnswered,
                         new std::weak_ptr<NotificationsState>(state));
  std::unique_ptr<DesktopNotifications> made(new DesktopNotifications(state));
  // Signals and replies come on later turns of the main context, so none can see the state before
  // this is set.
  state->owner = made.get();
  return made;
}

DesktopNotifications::~DesktopNotifications() {
  ZORB_ASSERT_UI_THREAD();
  // A `shown` callback may destroy this object while `notifyAnswered` still holds the state;
  // without this the state would point at a dead owner.
  state_->owner = nullptr;
}

void DesktopNotifications::show(const std::string& title, const std::string& body, std::string payload,
                                std::function<void(Result<std::uint32_t>)> shown) {
  ZORB_ASSERT_UI_THREAD();
  auto pending = std::make_unique<Pending>(Pending{state_, title, body, std::move(payload), std::move(shown)});
  if (!state_->bodyMarkup) {
    state_->waiting.push_back(std::move(pending));
    return;
  }
  send(*state_, std::move(pending));
}

}  // namespace zorb::desktop
