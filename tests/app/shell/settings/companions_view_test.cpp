/*
 * Checks what the companions switches store, report and show, with a real settings store and flag
 * client working on a temporary folder. The fixture's services() makes a new store and manager and
 * returns callbacks that record into the fixture: events go to calls_, the avatar setting to
 * mainAvatars_. One test runs setCompanionsEnabled over a table of ages, modes and permissions;
 * the other taps the rendered page and looks at its rows and the stored values.
 */
#include "app/shell/settings/companions_view.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/voice_settings.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/temp_folder.h"
#include "platform/runtime/clock.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::shell::settings {
namespace {

class CompanionsTest : public ::testing::Test {
 protected:
  // The gates text is pasted into the flags file as raw JSON, so it must be a complete object such
  // as {}.
  std::shared_ptr<CompanionsServices> services(const std::string& gates = "{}") {
    // The old store is closed before its file is removed, so the reopened one starts empty and no
    // setting leaks from one table row or page into the next.
    store_.reset();
    std::filesystem::remove(folder_ / "settings.json");
    store_ = std::move(*foundation::UserDefaults::open(folder_ / "settings.json"));
    std::ofstream(folder_ / "flags.json") << R"({"feature_gates": )" + gates + "}";
    featureflags::FeatureFlagOptions options;
    options.bootstrapPath = (folder_ / "flags.json").string();
    flags_.start("key", std::nullopt, options, nullptr);
    chat::UserManagerDependencies d;
    d.store = store_.get();
    d.flags = &flags_;
    d.log = [](std::string_view, telemetry::LogLevel) {};
    manager_ = chat::UserManager::create(std::move(d));
    auto s = std::make_shared<CompanionsServices>();
    s->userManager = manager_;
    s->flags = &flags_;
    s->event = [this](const std::string& name, const foundation::Json& p) { calls_.push_back(name + p.dump()); };
    // Read when called, so a test can still change voiceAllows_ after the services are built.
    s->voiceAvatarsEnabled = [this] { return voiceAllows_; };
    s->setMainEnableAvatars = [this](bool on) { mainAvatars_ = on; };
    return s;
  }

  foundation::testing::TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  featureflags::FeatureFlagClient flags_{runtime::RealClock::shared()};
  std::shared_ptr<chat::UserManager> manager_;
  std::vector<std::string> calls_;
  bool voiceAllows_ = true;
  // Stays empty until the callback runs, which tells "not called yet" from "called with false".
  std::optional<bool> mainAvatars_;
};

TEST_F(CompanionsTest, TheAdultCompanionFollowsNSFWOnlyWhereNSFWIsOffered) {
  static const struct {
    const char* name;
    std::optional<std::int64_t> birthYear;
    bool kidsMode, nsfw, voiceAllows, switchOn;
    // Expected results. badPelko is true for a known adult with NSFW on and kids mode off,
    // whatever the switch says; mainAvatars is switchOn and voiceAllows together. So the switched
    // off row expects true and false, and so does the row where voice forbids companions.
    bool badPelko, mainAvatars;
  } cases[] = {
      {"adult with NSFW", 1990, false, true, true, true, true, true},
      {"adult without NSFW", 1990, false, false, true, true, false, true},
      {"switched off, flag follows NSFW", 1990, false, true, true, false, true, false},
      {"unknown age", std::nullopt, false, true, true, true, false, true},
      {"young", 2020, false, true, true, true, false, true},
      {"kids mode", 1990, true, true, true, true, false, true},
      {"voice forbids companions", 1990, false, true, false, true, true, false},
  };
  for (const auto& c : cases) {
    auto s = services();
    // An unknown age leaves the key unset. That depends on the fresh store, because the rows
    // before it stored 1990.
    if (c.birthYear) manager_->set(chat::keys::anonUserBirthYear, c.birthYear);
    manager_->set(chat::keys::enableKidsMode, c.kidsMode);
    manager_->set(chat::keys::enableNSFWVoice, c.nsfw);
    voiceAllows_ = c.voiceAllows;
    calls_.clear();
    setCompanionsEnabled(*s, c.switchOn);
    EXPECT_EQ(manager_->get(chat::keys::enableCharacters), c.switchOn) << c.name;
    EXPECT_EQ(manager_->get(chat::keys::enableBadPelko), c.badPelko) << c.name;
    EXPECT_EQ(mainAvatars_, c.mainAvatars) << c.name;
    // Comparing the whole vector also proves that one change of the switch sends exactly one
    // event.
    EXPECT_EQ(calls_, (std::vector<std::string>{std::string("avatars_enabled{\"enabled\":") +
                                                (c.switchOn ? "true" : "false") + "}"}))
        << c.name;
  }
}

TEST_F(CompanionsTest, NotificationsRowNeedsCompanionsAndTheGate) {
  ui::TestApp app;
  app.setRoot(CompanionsView(services()));
  app.advance(1);
  EXPECT_NE(app.find(ui::byId("settings.switch:Enable Companions")), nullptr);
  EXPECT_EQ(app.find(ui::byId("settings.switch:Enable Notifications")), nullptr) << "gate off";

  // Same page with the gate on. The new store has no saved choices, so both switches start from
  // their defaults.
  app.setRoot(CompanionsView(services(R"({"ios_companion_notifications_enabled": true})")));
  app.advance(1);
  ui::View* notifications = app.find(ui::byId("settings.switch:Enable Notifications"));
  ASSERT_NE(notifications, nullptr);
  app.tap(*notifications->subviews().front());
  app.advance(0.5);
  // One tap gives false, so the setting was on by default.
  EXPECT_FALSE(manager_->get(chat::keys::companionsNotifcationsEnabled));
  EXPECT_EQ(calls_.back(), R"(notifications_companions_enabled{"enabled":false})");

  app.tap(*app.find(ui::byId("settings.switch:Enable Companions"))->subviews().front());
  app.advance(0.5);
  EXPECT_EQ(app.find(ui::byId("settings.switch:Enable Notifications")), nullptr) << "companions off";
  // Hiding the row must not reset the user's choice: it was turned off above and is still off.
  EXPECT_FALSE(manager_->get(chat::keys::companionsNotifcationsEnabled)) << "kept meanwhile";
}

}  // namespace
}  // namespace zorb::shell::settings
