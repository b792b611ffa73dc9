/*
 * Checks that the desktop look follows GTK's settings, yields to a forced style, and puts a portal
 * preference ahead of GTK. The fixture and tests share one GtkSettings object, so changes made
 * through it reach a live DesktopAppearance. Tests read the current style and also collect the
 * `changed` calls, which shows both the result and how often it was told. Portal answers arrive
 * later, so those checks wait with serveUntil, while GTK changes are checked at once.
 */
#include "platform/desktop/desktop_appearance.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <vector>

#include "tests/platform/desktop/desktop_session.h"
#include "tests/platform/desktop/settings_portal.h"

namespace zorb::desktop {
namespace {

using testing::DesktopSession;
using testing::SettingsPortal;
using testing::serveUntil;
using ui::UserInterfaceStyle;

class DesktopAppearanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DesktopSession::get());
    settings = gtk_settings_get_default();
    // Starts from a known light look, whatever the session's settings were.
    setDesktop(FALSE, "Adwaita");
  }
  // The settings object is shared by the process, so a dark theme left here would carry into later
  // tests.
  void TearDown() override { setDesktop(FALSE, "Adwaita"); }

  void setDesktop(gboolean prefersDark, const char* theme) {
    // Both properties go in one g_object_set, which holds back notifications until both are set,
    // so a listener doesn't see a new flag with the old theme. The list must end with nullptr.
    g_object_set(settings, "gtk-application-prefer-dark-theme", prefersDark, "gtk-theme-name", theme, nullptr);
  }

  // Borrowed from GTK, so it is not unreferenced.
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
  // Five settings give four changes: "Adwaita-dark" and "Arc:dark" are both dark, so the step
  // between them tells nothing. "Darkish" is light because the name merely begins with the word.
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
    // The desktop starts opposite to the forced look and then switches to match it, so a style
    // taken from GTK would show up at one of the two points.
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

  // GTK is made dark while the portal still prefers dark, so nothing is told yet. It matters after
  // change(0), where falling back to GTK must turn light into dark again.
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
