/*
 * Drives the settings sheet and its pages in a test app: it finds views by identifier, taps them,
 * advances time, then checks the stored settings and the recorded calls. The fixture joins a user
 * manager over a temporary store to a context whose callbacks append to one list, so the order of
 * side effects can be compared. Flags are loaded first, then the manager and its settings are
 * prepared, and only then is a sheet built. The last test writes each page as an image in several
 * looks, and one test needs no fixture because it checks a plain function.
 */
#include "app/shell/settings/settings_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/chat/user/appearance_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/settings/appearance_view.h"
#include "app/shell/settings/settings_rows.h"
#include "app/shell/settings/sounds_and_haptics_view.h"
#include "app/ui/view_utilities.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/temp_folder.h"
#include "platform/runtime/clock.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/window.h"

namespace zorb::shell::settings {
namespace {

using foundation::testing::TempFolder;

class SettingsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = foundation::UserDefaults::open(folder_ / "settings.json");
    ASSERT_TRUE(opened);
    store_ = std::move(*opened);
  }
  // Writes the gates and configs as JSON and starts the flag client from that file. The stream is
  // a temporary that closes at the end of its statement, so the file is complete before start is
  // given its path.
  void flags(const std::string& values) {
    const auto path = (folder_ / "flags.json").string();
    std::ofstream(path) << values;
    featureflags::FeatureFlagOptions options;
    options.bootstrapPath = path;
    flags_.start("key", std::nullopt, options, nullptr);
  }
  // Leaves the loop and the backend unset: these tests need only stored settings, flags and a log
  // that drops its lines.
  std::shared_ptr<chat::UserManager> makeManager() {
    chat::UserManagerDependencies d;
    d.store = store_.get();
    d.flags = &flags_;
    d.log = [](std::string_view, telemetry::LogLevel) {};
    return chat::UserManager::create(std::move(d));
  }
  std::shared_ptr<SettingsContext> context() {
    auto c = std::make_shared<SettingsContext>();
    // Keeps a manager the test has already prepared and otherwise makes one. Later contexts in the
    // same test share it, which is how a second sheet sees what the first one stored.
    c->userManager = manager_ ? manager_ : (manager_ = makeManager());
    c->flags = &flags_;
    c->event = [this](const std::string& name, const foundation::Json& properties) {
      // An event without properties is recorded as its bare name, such as sign_out_tapped;
      // otherwise the compact JSON follows after a space, as in ios_nsfw_toggled
      // {"new_value":false}.
      calls_.push_back(name + (properties.empty() ? "" : " " + properties.dump()));
    };
    c->clearLastCompanion = [this] { calls_.push_back("clearLastCompanion"); };
    c->startNewConversation = [this] { calls_.push_back("startNewConversation"); };
    c->reloadImageGenerations = [this] { calls_.push_back("reloadImageGenerations"); };
    c->logout = [this] { calls_.push_back("logout"); };
    c->openURL = [this](const std::string& url) { calls_.push_back("open " + url); };
    c->shortVersion = "1.2.3";
    c->build = "45";
    return c;
  }
  // Copies manager_ as it is now, so context() or makeManager() has to come first. With gatesOn
  // false the page gets a null flag client; with true, the gates still depend on what flags()
  // loaded.
  std::shared_ptr<const DataControlsServices> dataControls(bool gatesOn) {
    auto s = std::make_shared<DataControlsServices>();
    s->userManager = manager_;
    s->flags = gatesOn ? &flags_ : nullptr;
    return s;
  }
  // The kids-mode page over a PIN kept in memory.
  std::shared_ptr<const KidsModeServices> kidsMode(bool locked, bool biometrics) {
    pinned_ = locked;
    auto s = std::make_shared<KidsModeServices>();
    s->userManager = manager_;
    s->pin.has = [this] { return pinned_; };
    // The accepted PIN is fixed at 1234. Setting a PIN only records that one exists, and removing
    // it makes verify refuse everything.
    s->pin.verify = [this](const std::string& pin) { return pinned_ && pin == "1234"; };
    s->pin.set = [this](const std::string& pin) -> std::optional<std::string> {
      pinned_ = true;
      return pin;
    };
    s->pin.remove = [this] { pinned_ = false; };
    biometrics_.setAvailable(biometrics);
    s->biometrics = &biometrics_;
    s->mainScreenExists = [] { return true; };
    // A locked page also needs kids mode stored as on. This writes to the shared manager, so it
    // affects sheets built later in the same test, and manager_ must already exist.
    if (locked) manager_->set(chat::keys::enableKidsMode, true);
    return s;
  }
  ui::Node sheet(std::shared_ptr<SettingsContext> c) {
    return SettingsView(c).environment(appui::PresentationEnvironment::dismiss(),
                                       std::function<void()>([this] { calls_.push_back("dismiss"); }));
  }

  TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  featureflags::FeatureFlagClient flags_{runtime::RealClock::shared()};
  std::shared_ptr<chat::UserManager> manager_;
  std::vector<std::string> calls_;
  bool pinned_ = false;
  runtime::MainLoop loop_{runtime::RealClock::shared()};
  // Built on loop_, so it must stay declared after it.
  biometrics::ScriptedBiometrics biometrics_{loop_};
};

TEST_F(SettingsViewTest, SwitchingNSFWOffLeavesTheCompanionAndStartsANewConversation) {
  flags("{}");
  manager_ = makeManager();
  // The switch is shown only for a known adult age, so the year is stored before the sheet is
  // built.
  manager_->set(chat::keys::anonUserBirthYear, std::optional<std::int64_t>(1990));
  ui::TestApp app;
  app.setRoot(sheet(context()));
  app.advance(1);
  ui::View* nsfw = app.find(ui::byId("settings.switch:Enable NSFW"));
  ASSERT_NE(nsfw, nullptr);
  ASSERT_FALSE(nsfw->subviews().empty());
  // The identifier belongs to the switch's container; the tap goes to its first subview, hence the
  // check that there is one.
  ASSERT_TRUE(app.tap(*nsfw->subviews().front()));
  app.advance(0.5);
  EXPECT_FALSE(manager_->get(chat::keys::enableNSFWVoice));
  // The whole list is compared, so the order counts: the event comes first, then the companion is
  // cleared, a new conversation starts and the images reload.
  EXPECT_EQ(calls_, (std::vector<std::string>{R"(ios_nsfw_toggled {"new_value":false})", "clearLastCompanion",
                                              "startNewConversation", "reloadImageGenerations"}));

  // Kids mode keeps it off and hides the switch.
  calls_.clear();
  manager_->set(chat::keys::enableKidsMode, true);
  app.setRoot(sheet(context()));
  app.advance(1);
  // The birth year is still stored, so kids mode alone accounts for the missing row.
  EXPECT_EQ(app.find(ui::byId("settings.toggle:Enable NSFW")), nullptr);
}

// Every switch of the list, with every gate on, an adult age and the
// config forcing voice mode: tapping it flips its own stored key, writes no
// other key and sends its own event.
TEST_F(SettingsViewTest, EverySwitchRowWritesItsOwnSettingAndNoOther) {
  flags(R"({"feature_gates": {"speech_recognition_enabled": true, "ios_avatars_enabled": true},
            "dynamic_configs": {"voice_mode_config": {"voices": [], "personalities": [],
                                                      "forceEnableVoiceMode": true}}})");
  manager_ = makeManager();
  manager_->set(chat::keys::anonUserBirthYear, std::optional<std::int64_t>(1990));
  static const struct {
    const char* label;
    const char* key;
    // Both the value expected before the tap and the fallback used when reading the key
    // afterwards. For enableDictation it is false, so the read must give true; if nothing had been
    // stored, the fallback would come back and the check would fail.
    bool before;
    const char* event;
  } rows[] = {
      {"Enable NSFW", "enableNSFWVoice", true, R"(ios_nsfw_toggled {"new_value":false})"},
      {"Enable Dictation", "enableDictation", false, R"(ios_enable_dictation_toggled {"enabled":true})"},
      {"Open App in Voice Mode", "openAppInVoiceMode", false, R"(open_app_in_voice_mode {"enabled":true})"},
  };
  // The table covers every switch the list shows for these inputs.
  SettingsListInputs everything{.speechRecognitionEnabled = true, .avatarsEnabled = true,
                                .forceEnableVoiceMode = true, .birthYear = 1990, .birthYearMeets18 = true};
  // Rows without a switchSetting, such as Companions, are left out. Comparing the two lists makes
  // this test fail when a switch is added to the list or moved without the table following.
  std::vector<std::string> switches, listed;
  for (const SettingsSection& section : settingsSections(everything)) {
    for (const SettingsRow& row : section.rows) {
      if (row.switchSetting) switches.push_back(row.label);
    }
  }
  for (const auto& r : rows) listed.push_back(r.label);
  EXPECT_EQ(switches, listed);

  // Each row gets a new app and sheet, but the manager and store carry over. Earlier flips stay
  // stored, which does no harm because each row has a key of its own.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    ui::TestApp app;
    app.setRoot(sheet(context()));
    app.advance(1);
    ui::View* toggle = app.find(ui::byId(std::string("settings.switch:") + r.label));
    ASSERT_NE(toggle, nullptr);
    ASSERT_FALSE(toggle->subviews().empty());
    std::vector<std::string> written;
    // Watching starts once the sheet is up, so writes made while it was built are not counted. The
    // callback holds a reference to written, a local of this pass, and is cancelled before the
    // keys are read.
    auto watch = store_->observeAnyKey([&written](std::string_view key) { written.emplace_back(key); });
    calls_.clear();
    ASSERT_TRUE(app.tap(*toggle->subviews().front()));
    app.advance(0.5);
    watch.cancel();
    // Without this check the loop below would pass when the tap had written nothing.
    ASSERT_FALSE(written.empty());
    for (const std::string& key : written) EXPECT_EQ(key, r.key);
    EXPECT_EQ(manager_->get(chat::keys::BoolSetting{r.key, r.before}), !r.before);
    ASSERT_FALSE(calls_.empty());
    // Only the first call is compared, since the NSFW switch goes on to clear the companion and
    // start a new conversation.
    EXPECT_EQ(calls_.front(), r.event);
  }
}

TEST_F(SettingsViewTest, RowsOpenTheirPagesAndSignOutClosesBeforeLeaving) {
  flags(R"({"feature_gates": {"advanced_settings_enabled": true}})");
  ui::TestApp app;
  auto c = context();
  app.setRoot(sheet(c));
  app.advance(1);
  EXPECT_EQ(app.find(ui::byId("settings.toggle:Enable NSFW")), nullptr) << "no known age";
  EXPECT_NE(app.find(ui::byText("VERSION 1.2.3 (BUILD 45)")), nullptr);
  // A row whose page is not part of the sheet still shows, and stays on the
  // list when tapped.
  ASSERT_NE(app.find(ui::byId("settings.row:Kids Mode")), nullptr);
  // This context has no kidsMode services, so there is no page for the row to open.
  ASSERT_TRUE(app.tap(*app.find(ui::byId("settings.row:Kids Mode"))));
  app.advance(1);
  ui::View* kidsMode = app.find(ui::byId("settings.row:Kids Mode"));
  ASSERT_NE(kidsMode, nullptr) << "still the list";
  EXPECT_TRUE(app.isVisible(*kidsMode)) << "no page over it";

  ASSERT_NE(app.find(ui::byId("settings.row:Advanced")), nullptr);
  ASSERT_TRUE(app.tap(*app.find(ui::byId("settings.row:Advanced"))));
  app.advance(1);
  ui::View* debug = app.find(ui::byId("settings.switch:Debug Mode"));
  ASSERT_NE(debug, nullptr);
  ASSERT_FALSE(debug->subviews().empty());
  ASSERT_TRUE(app.tap(*debug->subviews().front()));
  app.advance(0.5);
  EXPECT_TRUE(manager_->get(chat::keys::showNavigationSupplementaryDebugButton));
  // On a page opened from the list, this button leads back to the list and does not close the
  // sheet. The calls compared at the end hold a single dismiss, the one from Sign Out.
  ui::View* back = app.find(ui::byId("toolbarDismissButton.cancel"));
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(app.tap(*back));
  app.advance(1);
  ASSERT_NE(app.find(ui::byId("settings.row:Terms of Use")), nullptr) << "back on the list";

  // Haptics: all on until switched off, then stored at once.
  ASSERT_NE(app.find(ui::byId("settings.row:Haptics")), nullptr);
  ASSERT_TRUE(app.tap(*app.find(ui::byId("settings.row:Haptics"))));
  app.advance(1);
  ui::View* buttons = app.find(ui::byId("settings.switch:When pressing buttons"));
  ASSERT_NE(buttons, nullptr);
  // Nothing has been stored yet, so this reads the default. After the tap only the general key is
  // off, while the swipe key still reads true.
  EXPECT_TRUE(manager_->get(chat::keys::hapticFeedbackGeneral));
  ASSERT_TRUE(app.tap(*buttons->subviews().front()));
  app.advance(0.5);
  EXPECT_FALSE(manager_->get(chat::keys::hapticFeedbackGeneral));
  EXPECT_TRUE(manager_->get(chat::keys::hapticFeedbackSwipe));
  ASSERT_TRUE(app.tap(*app.find(ui::byId("toolbarDismissButton.cancel"))));
  app.advance(1);

  ASSERT_TRUE(app.tap(*app.find(ui::byId("settings.row:Terms of Use"))));
  ASSERT_TRUE(app.tap(*app.find(ui::byId("settings.row:Sign Out"))));
  // calls_ is not cleared during this test, so this is its full record: opening the terms leaves
  // the sheet open, and signing out dismisses it before logout runs and the event is sent. The
  // Debug Mode and haptics switches add nothing here.
  EXPECT_EQ(calls_, (std::vector<std::string>{"open https://zorb.ai/legal/terms-of-service", "dismiss", "logout",
                                              "sign_out_tapped"}));

  // A stored switch reads back in a new sheet.
  ui::TestApp reopened;
  reopened.setRoot(sheet(context()));
  reopened.advance(1);
  ASSERT_NE(reopened.find(ui::byId("settings.row:Advanced")), nullptr);
  ASSERT_TRUE(reopened.tap(*reopened.find(ui::byId("settings.row:Advanced"))));
  reopened.advance(1);
  EXPECT_EQ(reopened.find(ui::byText("Debug Mode")) != nullptr, true);
  EXPECT_TRUE(manager_->get(chat::keys::showNavigationSupplementaryDebugButton));
}

TEST_F(SettingsViewTest, ThemeTilesShareTheWidthAndStoreTheTheme) {
  flags("{}");
  manager_ = makeManager();
  std::vector<models::ThemeMode> sent;
  // Subscribed before the view exists, so the comparison below also proves that showing the page
  // sends no theme and that one tap sends exactly one.
  auto sub = manager_->updateThemeMode.sink([&](const models::ThemeMode& m) { sent.push_back(m); });
  ui::TestApp app;
  app.setRoot(AppearanceView(manager_));
  app.advance(1);
  ASSERT_NE(app.find(ui::byId("appearance.theme:System:selected")), nullptr) << "nothing stored: System";
  ui::View* night = app.find(ui::byId("appearance.theme:Night"));
  ASSERT_NE(night, nullptr);
  ASSERT_NE(app.find(ui::byId("appearance.theme:System:selected")), nullptr);
  // Both frames are taken before the tap, because the identifier of the System tile loses its
  // selected suffix once Night is chosen. With a window 390 points wide and margins of 20, System
  // starts at 20 and Night ends at 370.
  const ui::Rect system = app.frameInWindow(*app.find(ui::byId("appearance.theme:System:selected")));
  const ui::Rect n = app.frameInWindow(*night);
  EXPECT_NEAR(system.width(), n.width(), 0.5);
  EXPECT_NEAR(system.minX(), 20, 0.5);
  EXPECT_NEAR(n.maxX(), 390 - 20, 0.5);
  ASSERT_TRUE(app.tap(*night));
  app.advance(1);
  EXPECT_EQ(manager_->get(chat::keys::themeMode), models::ThemeMode::dark);
  EXPECT_EQ(sent, std::vector<models::ThemeMode>{models::ThemeMode::dark});
  EXPECT_NE(app.find(ui::byId("appearance.theme:Night:selected")), nullptr);
  EXPECT_EQ(app.find(ui::byId("appearance.theme:System:selected")), nullptr);

  // The text size: the system's size until one is chosen; reset removes it.
  EXPECT_EQ(app.find(ui::byId("appearance.reset")), nullptr);
  manager_->set(chat::keys::overrideDynamicTypeSize, std::optional(models::ZorbDynamicTypeSize::xLarge));
  // A new view over the same manager must pick up the stored size and now offer the reset button.
  app.setRoot(AppearanceView(manager_));
  app.advance(1);
  ASSERT_NE(app.find(ui::byId("appearance.reset")), nullptr);
  ASSERT_TRUE(app.tap(*app.find(ui::byId("appearance.reset"))));
  app.advance(1);
  // The setting is an optional, so false here means that no size is stored any more, not that some
  // default size was written.
  EXPECT_FALSE(manager_->get(chat::keys::overrideDynamicTypeSize));
  EXPECT_EQ(app.find(ui::byId("appearance.reset")), nullptr);
}

// Positions run from 0 for extraSmall to 6 for extraExtraExtraLarge. A chosen xLarge gives 4 even
// though the system is at small. With nothing chosen, accessibilityLarge has no position of its
// own on the slider and falls back to medium, 2.
TEST(TextSizeSliderTest, ThePositionIsTheChosenSizeElseTheSystemsElseMedium) {
  using models::ZorbDynamicTypeSize;
  using ui::ContentSizeCategory;
  EXPECT_EQ(textSizeSliderIndex(ZorbDynamicTypeSize::xLarge, ContentSizeCategory::small), 4);
  EXPECT_EQ(textSizeSliderIndex(std::nullopt, ContentSizeCategory::extraSmall), 0);
  EXPECT_EQ(textSizeSliderIndex(std::nullopt, ContentSizeCategory::extraExtraExtraLarge), 6);
  EXPECT_EQ(textSizeSliderIndex(std::nullopt, ContentSizeCategory::accessibilityLarge), 2);
}

TEST_F(SettingsViewTest, KidsModeAndDataControlsOpenFromTheList) {
  flags("{}");
  // context() has to run first: it creates the manager that both helpers below copy into their
  // services.
  auto c = context();
  c->dataControls = dataControls(false);
  c->kidsMode = kidsMode(false, false);
  ui::TestApp app;
  app.setRoot(sheet(c));
  app.advance(1);
  ASSERT_TRUE(app.tap(*app.find(ui::byId("settings.row:Kids Mode"))));
  app.advance(1);
  EXPECT_NE(app.find(ui::byId("settings.switch:Kids Mode")), nullptr);
  ASSERT_TRUE(app.tap(*app.find(ui::byId("toolbarDismissButton.cancel"))));
  app.advance(1);
  ASSERT_TRUE(app.tap(*app.find(ui::byId("settings.row:Data Controls"))));
  app.advance(1);
  EXPECT_NE(app.find(ui::byId("settings.switch:Improve the Model")), nullptr);
  EXPECT_EQ(app.find(ui::byId("settings.row:Kids Mode")), nullptr) << "the page covers the list";
}

TEST_F(SettingsViewTest, TheListAndItsPagesDrawInEveryLook) {
  flags(R"({"feature_gates": {"advanced_settings_enabled": true, "customer_support_enabled": false}})");
  manager_ = makeManager();
  manager_->set(chat::keys::anonUserBirthYear, std::optional<std::int64_t>(1990));
  models::UserProfile profile;
  profile.givenName = "Ada";
  profile.familyName = "Lovelace";
  profile.email = "ada@example.com";
  // The profile is published straight to the manager, which has no backend in these tests.
  manager_->userProfile.send(profile);
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions render;
  render.scale = 2;
  // If the fonts cannot be created the pages are still drawn with the renderer's own setting. The
  // same pointer is given to the app as its measurer below, so text is laid out and drawn with the
  // same metrics.
  if (fonts) render.fonts = fonts->get();
  // The images go to the directory set by the build, not to the temporary folder.
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  struct Page {
    const char* name;
    std::function<ui::Node()> make;
  };
  // Each entry is a factory, called again for each look, so no view is shared between apps. The
  // manager is shared, though, and the order matters: the locked page turns kids mode on, which
  // would hide Enable NSFW in a list drawn after it.
  const Page pages[] = {{"list", [&] { return sheet(context()); }},
                        {"appearance", [&] { return AppearanceView(manager_); }},
                        {"haptics", [&] { return SoundsAndHapticsView(manager_); }},
                        {"data-controls", [&] { return DataControlsView(dataControls(true)); }},
                        {"kids-mode-locked", [&] { return KidsModeView(kidsMode(true, true)); }}};
  const struct {
    const char* suffix;
    bool dark;
    ui::Size size;
  } looks[] = {{"phone-light", false, {390, 844}}, {"phone-dark", true, {390, 844}},
               {"tablet-light", false, {1024, 1366}}, {"tablet-dark", true, {1024, 1366}}};
  for (const Page& page : pages) {
    for (const auto& look : looks) {
      ui::TestAppOptions o;
      o.screen = look.size;
      // A width of 600 or more counts as a tablet, so 390 gets phone traits and 1024 gets pad
      // traits, with insets to match. This assignment replaces all the traits, so the light or
      // dark style has to be set after it.
      o.traits = look.size.width >= 600 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      o.safeArea = look.size.width >= 600 ? ui::EdgeInsets{24, 0, 20, 0} : ui::EdgeInsets{47, 0, 34, 0};
      o.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      o.measurer = render.fonts;
      ui::TestApp app(o);
      app.setRoot(page.make());
      app.advance(1);
      const std::string file = std::string("settings-") + page.name + "-" + look.suffix + ".png";
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / file, render)) << file;
      // Rows sit 20 points in from the sheet's edges (16 list, 4 row).
      if (const ui::View* row = app.find(ui::byId("settings.row:Appearance"))) {
        EXPECT_NEAR(app.frameInWindow(*row).minX(), 20, 0.5) << file;
      }
    }
  }
}

}  // namespace
}  // namespace zorb::shell::settings
