#include "platform/desktop/desktop_appearance.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <vector>

#include "tests/platform/desktop/desktop_session.h"

namespace zorb::desktop {
namespace {

using testing::DesktopSession;
using testing::serveUntil;
using ui::UserInterfaceStyle;

constexpr const char* kPortalXML = R"(
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
    </method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)";

// The desktop's settings portal, of the test's own, on the private session
// bus: it answers the colour scheme it is given and announces changes.
class SettingsPortal {
 public:
  explicit SettingsPortal(guint32 scheme) : scheme_(scheme) {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    bus_ = g_dbus_connection_new_for_address_sync(
        address, GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPortalXML, nullptr);
    static const GDBusInterfaceVTable vtable = {read, nullptr, nullptr, {}};
    object_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop", node->interfaces[0],
                                                &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    name_ = g_bus_own_name_on_connection(
        bus_, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer user) { static_cast<SettingsPortal*>(user)->owned_ = true; },
        nullptr, this, nullptr);
    serveUntil([&] { return owned_; });
  }
  ~SettingsPortal() {
    g_bus_unown_name(name_);
    g_dbus_connection_unregister_object(bus_, object_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
  bool ready() const { return owned_; }
  int reads() const { return reads_; }

  void change(guint32 scheme) {
    scheme_ = scheme;
    g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                  "SettingChanged",
                                  g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                g_variant_new_uint32(scheme)),
                                  nullptr);
  }

 private:
  static void read(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                   GDBusMethodInvocation* invocation, gpointer user) {
    auto* self = static_cast<SettingsPortal*>(user);
    ++self->reads_;
    // The portal's Read answers the value inside a variant of its own.
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(self->scheme_))));
  }

  guint32 scheme_;
  GDBusConnection* bus_ = nullptr;
  guint object_ = 0;
  guint name_ = 0;
  bool owned_ = false;
  int reads_ = 0;
};

class DesktopAppearanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DesktopSession::get());
    settings = gtk_settings_get_default();
    setDesktop(FALSE, "Adwaita");
  }
  void TearDown() override { setDesktop(FALSE, "Adwaita"); }

  void setDesktop(gboolean prefersDark, const char* theme) {
    g_object_set(settings, "gtk-application-prefer-dark-theme", prefersDark, "gtk-theme-name", theme, nullptr);
  }

  GtkSettings* settings = nullptr;
};

TEST_F(DesktopAppearanceTest, TheLookFollowsGtksSettingsAsTheyChange) {
  DesktopAppearance look(std::nullopt);
  std::vector<UserInterfaceStyle> heard;
  look.changed = [&](UserInterfaceStyle style) { heard.push_back(style); };
  EXPECT_EQ(look.style(), UserInterfaceStyle::light);

  static const struct {
    gboolean prefersDark;
    const char* theme;
    UserInterfaceStyle expected;
  } cases[] = {
      {TRUE, "Adwaita", UserInterfaceStyle::dark},
      {FALSE, "Adwaita", UserInterfaceStyle::light},
      {FALSE, "Adwaita-dark", UserInterfaceStyle::dark},
      {FALSE, "Arc:dark", UserInterfaceStyle::dark},
      {FALSE, "Darkish", UserInterfaceStyle::light},
  };
  for (const auto& c : cases) {
    setDesktop(c.prefersDark, c.theme);
    EXPECT_EQ(look.style(), c.expected) << c.theme << " " << c.prefersDark;
  }
  // Only changes of the look are told, each once.
  EXPECT_EQ(heard, (std::vector<UserInterfaceStyle>{UserInterfaceStyle::dark, UserInterfaceStyle::light,
                                                     UserInterfaceStyle::dark, UserInterfaceStyle::light}));
}

TEST_F(DesktopAppearanceTest, AGivenLookWinsOverTheDesktopsSetting) {
  for (UserInterfaceStyle forced : {UserInterfaceStyle::dark, UserInterfaceStyle::light}) {
    setDesktop(forced == UserInterfaceStyle::light, "Adwaita");
    DesktopAppearance look(forced);
    bool heard = false;
    look.changed = [&](UserInterfaceStyle) { heard = true; };
    setDesktop(forced == UserInterfaceStyle::dark, "Adwaita");
    EXPECT_EQ(look.style(), forced);
    EXPECT_FALSE(heard);
  }
}

TEST_F(DesktopAppearanceTest, ThePortalsColourSchemeDecidesWhenItHasAPreference) {
  SettingsPortal portal(1);  // prefers dark
  ASSERT_TRUE(portal.ready());
  DesktopAppearance look(std::nullopt);
  std::vector<UserInterfaceStyle> heard;
  look.changed = [&](UserInterfaceStyle style) { heard.push_back(style); };
  ASSERT_TRUE(serveUntil([&] { return look.style() == UserInterfaceStyle::dark; }));
  EXPECT_EQ(portal.reads(), 1);

  setDesktop(TRUE, "Adwaita-dark");
  portal.change(2);  // prefers light, over GTK's dark theme
  ASSERT_TRUE(serveUntil([&] { return look.style() == UserInterfaceStyle::light; }));
  portal.change(0);  // no preference: GTK's settings again
  ASSERT_TRUE(serveUntil([&] { return look.style() == UserInterfaceStyle::dark; }));
  EXPECT_EQ(heard, (std::vector<UserInterfaceStyle>{UserInterfaceStyle::dark, UserInterfaceStyle::light,
                                                     UserInterfaceStyle::dark}));
}

}  // namespace
}  // namespace zorb::desktop
