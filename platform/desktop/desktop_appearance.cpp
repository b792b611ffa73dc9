/*
 * Works out whether the desktop looks dark or light and tells its owner when that changes. A
 * forced style wins, then the desktop portal's preference, then GTK's settings, and light is the
 * fallback. The constructor starts from GTK's settings and asks the portal asynchronously; the
 * portal's reply, its change signals and GTK's notifications all end in State::update, which calls
 * changed only if the result differs. All of it belongs to the UI thread.
 */
#include "platform/desktop/desktop_appearance.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>

#include "platform/ui/views/ui_thread.h"

namespace zorb::desktop {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// The portal's colour scheme: 0 no preference, 1 prefers dark, 2 light.
std::optional<ui::UserInterfaceStyle> schemeStyle(guint32 scheme) {
  if (scheme == 1) return ui::UserInterfaceStyle::dark;
  if (scheme == 2) return ui::UserInterfaceStyle::light;
  return std::nullopt;
}

// The scheme inside a value that may be wrapped in variants (Read answers
// a variant holding a variant).
std::optional<guint32> schemeOf(GVariant* value) {
  GVariant* inner = g_variant_ref(value);
  // Each turn releases the outer layer once the inner one is held, so a variant in a variant
  // holding 1 yields 1 and leaks nothing. A value of another type yields none.
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  std::optional<guint32> scheme;
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) scheme = g_variant_get_uint32(inner);
  g_variant_unref(inner);
  return scheme;
}

// The size check comes first because the unsigned subtraction would wrap for a name shorter than
// the ending.
bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

struct DesktopAppearance::State {
  DesktopAppearance* owner = nullptr;
  std::optional<ui::UserInterfaceStyle> forced;
  // The portal's preference once it answered with one.
  std::optional<ui::UserInterfaceStyle> portal;
  GtkSettings* settings = nullptr;
  // Handler ids, valid only while settings is set; the destructor needs them to disconnect.
  gulong preferDark = 0;
  gulong themeName = 0;
  GDBusConnection* bus = nullptr;
  GCancellable* cancellable = nullptr;
  guint settingChanged = 0;
  // The look last reported, and what style() returns.
  ui::UserInterfaceStyle last = ui::UserInterfaceStyle::light;

  ui::UserInterfaceStyle current() const {
    if (forced) return *forced;
    if (portal) return *portal;
    if (!settings) return ui::UserInterfaceStyle::light;
    gboolean prefersDark = FALSE;
    gchar* theme = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefersDark, "gtk-theme-name", &theme, nullptr);
    const std::string name = theme ? theme : "";
    // g_object_get hands out a copy of the string, which has to be freed here.
    g_free(theme);
    const bool dark = prefersDark || endsWith(name, "-dark") || endsWith(name, ":dark");
    return dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  }

  // Tells the owner when the look is not what it last was.
  void update() {
    const ui::UserInterfaceStyle now = current();
    if (now == last) return;
    // Stored before the callback, so that style() already gives the new look when asked from
    // inside it.
    last = now;
    if (owner && owner->changed) owner->changed(now);
  }

  // GTK and the bus hold bare pointers to this state, so both must be disconnected before it goes.
  // The settings object is borrowed from GTK and is not released; the bus and the cancellable are
  // owned.
  ~State() {
    if (settings) {
      g_signal_handler_disconnect(settings, preferDark);
      g_signal_handler_disconnect(settings, themeName);
    }
    if (cancellable) {
      g_cancellable_cancel(cancellable);
      g_object_unref(cancellable);
    }
    if (bus) {
      g_dbus_connection_signal_unsubscribe(bus, settingChanged);
      g_object_unref(bus);
    }
  }
};

namespace {

using AppearanceState = DesktopAppearance::State;

void settingsChanged(GObject*, GParamSpec*, gpointer user) { static_cast<AppearanceState*>(user)->update(); }

void portalSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer user) {
  auto* state = static_cast<AppearanceState*>(user);
  const gchar* space = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The two strings are borrowed from the parameters, while the value is a new reference, so only
  // the value is released.
  g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
  // The subscription does not filter by setting, so changes to other portal settings arrive here
  // too.
  if (g_strcmp0(space, kNamespace) == 0 && g_strcmp0(key, kKey) == 0) {
    // Scheme 0 becomes no preference, which clears an earlier portal choice and lets GTK's
    // settings decide again.
    if (auto scheme = schemeOf(value)) state->portal = schemeStyle(*scheme);
    state->update();
  }
  g_variant_unref(value);
}

// Carries a weak pointer because the reply, even a cancelled one, can arrive after the state is
// gone.
struct PortalRead {
  std::weak_ptr<AppearanceState> state;
};

void portalAnswered(GObject* source, GAsyncResult* result, gpointer user) {
  std::unique_ptr<PortalRead> read(static_cast<PortalRead*>(user));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  // No portal (or none that knows the key): GTK's settings decide.
  if (error) g_error_free(error);
  // Without a state the reply is still released below; the request itself is freed on every path
  // by the unique_ptr.
  auto state = read->state.lock();
  if (!reply) return;
  if (state) {
    GVariant* value = g_variant_get_child_value(reply, 0);
    if (auto scheme = schemeOf(value)) state->portal = schemeStyle(*scheme);
    g_variant_unref(value);
    state->update();
  }
  g_variant_unref(reply);
}

}  // namespace

DesktopAppearance::DesktopAppearance(std::optional<ui::UserInterfaceStyle> forced)
    : state_(std::make_shared<AppearanceState>()) {
  ZORB_ASSERT_UI_THREAD();
  state_->owner = this;
  state_->forced = forced;
  // A forced style never changes, so neither GTK nor the bus is watched.
  if (forced) {
    state_->last = *forced;
    return;
  }
  state_->settings = gtk_settings_get_default();
  if (state_->settings) {
    state_->preferDark = g_signal_connect(state_->settings, "notify::gtk-application-prefer-dark-theme",
                                          G_CALLBACK(settingsChanged), state_.get());
    state_->themeName =
        g_signal_connect(state_->settings, "notify::gtk-theme-name", G_CALLBACK(settingsChanged), state_.get());
  }
  // Gives null when there is no session bus; GTK's settings then decide alone.
  state_->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (state_->bus) {
    state_->cancellable = g_cancellable_new();
    // Subscribed before the Read below, so a change made while that call is pending is not missed.
    state_->settingChanged = g_dbus_connection_signal_subscribe(
        state_->bus, nullptr, kSettings, "SettingChanged", kPortalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        portalSettingChanged, state_.get(), nullptr);
    // Does not hold up the constructor: the answer comes in a later main-loop turn, or fails after
    // 5000 ms. The flag keeps the call from launching a portal that is not running.
    g_dbus_connection_call(state_->bus, kPortal, kPortalPath, kSettings, "Read",
                           g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, state_->cancellable, portalAnswered,
                           new PortalRead{state_});
  }
  // The portal has not answered yet, so this is GTK's view; a differing answer is reported through
  // changed.
  state_->last = state_->current();
}

DesktopAppearance::~DesktopAppearance() {
  ZORB_ASSERT_UI_THREAD();
  // Cleared first, so an update during teardown cannot reach a half-destroyed owner.
  state_->owner = nullptr;
}

ui::UserInterfaceStyle DesktopAppearance::style() const { return state_->last; }

}  // namespace zorb::desktop
