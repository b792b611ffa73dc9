/*
 * Tests Kids Mode from its controller up to its page: switching it on and off, locking it with a
 * PIN, unlocking by PIN or biometrics, and the wait after repeated wrong entries. Most tests play
 * a list of Steps through run(), which lets the loop go idle after each one, and then look at the
 * stored settings, the keychain and the alert on screen. The settings, the keychain and the PIN
 * guard belong to the fixture, so a new controller carries on from what an earlier one left. Time
 * is virtual, so waiting out a shutout takes no real time.
 */
#include "app/shell/settings/kids_mode_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/session/kids_mode_pin.h"
#include "platform/foundation/temp_folder.h"
#include "platform/keychain/keychain.h"
#include "platform/runtime/clock.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/window.h"

namespace zorb::shell::settings {
namespace {

using A = KidsModeAlert;

// One scripted step of the page: a switch, a button of the alert on screen
// with the entry typed first, or a biometric answer queued.
struct Step {
  // confirm and cancel act on the alert that the steps before them opened. bioYes and bioNo only
  // queue an answer, so they must come before the step that asks for it.
  enum Kind { kidsOn, kidsOff, lockOn, lockOff, faceOn, change, confirm, cancel, bioYes, bioNo } kind;
  // Used by confirm alone; a confirm without text submits an empty entry.
  std::string entry = {};
};

class KidsModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = foundation::UserDefaults::open(folder_ / "settings.json");
    ASSERT_TRUE(opened);
    store_ = std::move(*opened);
    chat::UserManagerDependencies d;
    d.store = store_.get();
    d.log = [](std::string_view, telemetry::LogLevel) {};
    manager_ = chat::UserManager::create(std::move(d));
    keychain_ = keychain::Keychain::open(folder_ / "keychain").value();
  }
  // Builds a controller on the fixture's shared state and opens it, as a visit to the page would.
  // With mainScreen false it behaves as if there were no main screen.
  std::shared_ptr<KidsModeController> controller(bool mainScreen = true) {
    KidsModeServices s;
    s.loop = &loop_;
    s.userManager = manager_;
    s.pin.has = [this] { return keychain_->getString("kids_mode_pin").ok(); };
    s.pin.verify = [this](const std::string& pin) {
      auto stored = keychain_->getString("kids_mode_pin");
      // A missing entry fails the check; any match result other than "no" counts as correct.
      return stored && session::kidsModePinMatches(pin, *stored) != session::PinMatch::no;
    };
    s.pin.set = [this](const std::string& pin) -> std::optional<std::string> {
      // What goes to the keychain is a verifier derived from the PIN, not the PIN itself. If
      // making or storing it fails, the caller gets nullopt and no PIN is reported as set.
      auto verifier = session::makeKidsModePinVerifier(pin, 1000);
      if (!verifier || !keychain_->setString("kids_mode_pin", *verifier)) return std::nullopt;
      return pin;
    };
    s.pin.remove = [this] { (void)keychain_->remove("kids_mode_pin"); };
    s.biometrics = &biometrics_;
    // The guard is shared between controllers, so opening the page again does not clear the wrong
    // entries counted so far.
    s.guard = guard_;
    s.event = [this](const std::string& name, const foundation::Json& p) { calls_.push_back(name + p.dump()); };
    s.mainScreenExists = [mainScreen] { return mainScreen; };
    s.startNewConversation = [this] { calls_.push_back("newConversation"); };
    s.reloadImageGenerations = [this] { calls_.push_back("reloadImages"); };
    auto c = std::make_shared<KidsModeController>(std::move(s));
    c->appear();
    return c;
  }
  void run(KidsModeController& c, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      switch (step.kind) {
        case Step::kidsOn: c.setKidsMode(true); break;
        case Step::kidsOff: c.setKidsMode(false); break;
        case Step::lockOn: c.setLock(true); break;
        case Step::lockOff: c.setLock(false); break;
        case Step::faceOn: c.setFaceID(true); break;
        case Step::change: c.changePIN(); break;
        // The text has to be in place before confirm(), which reads it.
        case Step::confirm: c.entry() = step.entry; c.confirm(); break;
        case Step::cancel: c.cancel(); break;
        case Step::bioYes: biometrics_.queueReply(true); break;
        case Step::bioNo: biometrics_.queueReply(false); break;
      }
      // Lets queued work such as a biometric reply finish, so the next step meets the alert that
      // results from this one.
      loop_.runUntilIdle();
    }
  }
  bool pinStored() { return keychain_->getString("kids_mode_pin").ok(); }
  // Call only after pinStored() is true, as value() needs a stored entry.
  std::string storedText() { return keychain_->getString("kids_mode_pin").value(); }

  foundation::testing::TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  std::shared_ptr<chat::UserManager> manager_;
  std::shared_ptr<keychain::Keychain> keychain_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  // Built on loop_, so it is declared after it.
  biometrics::ScriptedBiometrics biometrics_{loop_};
  std::shared_ptr<KidsModePinGuard> guard_ = std::make_shared<KidsModePinGuard>();
  std::vector<std::string> calls_;
};

// Four taps and entries make a lock: kids mode on, lock on, then the same PIN twice. The table
// uses this both as a row of its own and as the starting state for rows that begin locked.
TEST_F(KidsModeTest, FlowsMoveBetweenOffUnlockedAndLocked) {
  const std::vector<Step> lockWith1234 = {{Step::kidsOn}, {Step::lockOn}, {Step::confirm, "1234"}, {Step::confirm, "1234"}};
  // Rows end with the expected kids mode, stored PIN, lock switch and open alert. For example, a
  // locked page given kidsOff and "9999" keeps the first three true and shows incorrectPIN; with
  // "1234" they all become false and no alert is left. Removing the lock with the right PIN drops
  // the PIN but leaves kids mode on. Two empty entries match each other, yet store nothing and
  // raise no alert.
  static const struct Case {
    const char* name;
    bool biometricsAvailable, faceID;
    std::vector<Step> steps;
    bool kidsMode, pinStored, lockShownOn;
    std::optional<A> alert;
  } cases[] = {
      {"on, unlocked", false, false, {{Step::kidsOn}}, true, false, false, std::nullopt},
      {"unlocked turns off at once", false, false, {{Step::kidsOn}, {Step::kidsOff}}, false, false, false, std::nullopt},
      {"lock set", false, false, lockWith1234, true, true, true, std::nullopt},
      {"different entries", false, false, {{Step::kidsOn}, {Step::lockOn}, {Step::confirm, "1"}, {Step::confirm, "2"}},
       true, false, false, A::pinMismatch},
      {"empty entries store nothing", false, false, {{Step::kidsOn}, {Step::lockOn}, {Step::confirm}, {Step::confirm}},
       true, false, false, std::nullopt},
      {"create cancelled", false, false, {{Step::kidsOn}, {Step::lockOn}, {Step::cancel}}, true, false, false,
       std::nullopt},
      {"locked asks for the PIN", false, false, {{Step::kidsOff}}, true, true, true, A::pinPrompt},
      {"wrong PIN keeps kids mode", false, false, {{Step::kidsOff}, {Step::confirm, "9999"}}, true, true, true,
       A::incorrectPIN},
      {"right PIN ends kids mode and the lock", false, false, {{Step::kidsOff}, {Step::confirm, "1234"}}, false, false,
       false, std::nullopt},
      {"face ID off: PIN even with biometrics", true, false, {{Step::kidsOff}}, true, true, true, A::pinPrompt},
      {"biometrics pass", true, true, {{Step::bioYes}, {Step::kidsOff}}, false, false, false, std::nullopt},
      {"biometrics fail: PIN prompt", true, true, {{Step::bioNo}, {Step::kidsOff}}, true, true, true, A::pinPrompt},
      {"lock removal, wrong PIN", false, false, {{Step::lockOff}, {Step::confirm, "0000"}}, true, true, true,
       A::incorrectPINError},
      {"lock removal cancelled", false, false, {{Step::lockOff}, {Step::cancel}}, true, true, true, std::nullopt},
      {"lock removed, kids mode stays", false, false, {{Step::lockOff}, {Step::confirm, "1234"}}, true, false, false,
       std::nullopt},
      {"lock removed by biometrics", true, true, {{Step::bioYes}, {Step::lockOff}}, true, false, false, std::nullopt},
      {"change, wrong current PIN wins", false, false,
       {{Step::change}, {Step::confirm, "0000"}, {Step::confirm, "1"}, {Step::confirm, "2"}}, true, true, true,
       A::incorrectCurrentPIN},
      {"change, new entries differ", false, false,
       {{Step::change}, {Step::confirm, "1234"}, {Step::confirm, "1"}, {Step::confirm, "2"}}, true, true, true,
       A::newPINMismatch},
  };
  // The fixture is shared by the rows, so PIN, mode, guard and recorded calls are cleared before
  // each one.
  for (const Case& c : cases) {
    (void)keychain_->remove("kids_mode_pin");
    manager_->set(chat::keys::enableKidsMode, false);
    *guard_ = KidsModePinGuard();
    calls_.clear();
    biometrics_.setAvailable(c.biometricsAvailable);
    manager_->set(chat::keys::enableKidsModeFaceID, c.faceID);
    // A row whose first step is not kidsOn is about an existing lock. This includes rows that
    // start by queuing a biometric answer.
    const bool startsLocked = c.steps.front().kind != Step::kidsOn;
    if (startsLocked) {
      // Lives only in this block, so the page under test has to learn of the lock from the
      // keychain and the settings, not from this controller's memory.
      auto first = controller();
      run(*first, lockWith1234);
      ASSERT_TRUE(pinStored()) << c.name;
    }
    auto page = controller();
    run(*page, c.steps);
    EXPECT_EQ(manager_->get(chat::keys::enableKidsMode), c.kidsMode) << c.name;
    EXPECT_EQ(pinStored(), c.pinStored) << c.name;
    EXPECT_EQ(page->lockEnabled(), c.lockShownOn) << c.name;
    EXPECT_EQ(page->alert(), c.alert) << c.name;
    // Guarded because storedText() needs an entry. The PIN used in the rows that end locked is
    // 1234, so that text must not appear in what was stored.
    if (pinStored()) {
      EXPECT_EQ(storedText().find("1234"), std::string::npos) << c.name << ": the PIN is stored in clear";
    }
  }
}

TEST_F(KidsModeTest, TurningOnDropsTheAdultCompanionAndRecordsBothWays) {
  // Set before Kids Mode is turned on. It must be false even after Kids Mode is off again, so
  // turning off does not bring the companion back.
  manager_->set(chat::keys::enableBadPelko, true);
  auto page = controller();
  run(*page, {{Step::kidsOn}, {Step::kidsOff}});
  EXPECT_FALSE(manager_->get(chat::keys::enableBadPelko));
  // Turning on starts a new conversation and reloads the images; turning off only reloads the
  // images.
  EXPECT_EQ(calls_, (std::vector<std::string>{R"(ios_kids_mode_toggled{"new_value":true})", "newConversation",
                                              "reloadImages", R"(ios_kids_mode_toggled{"new_value":false})",
                                              "reloadImages"}));
  // Without a main screen, off does nothing.
  run(*page, {{Step::kidsOn}});
  // No PIN was set, so the lock cannot be what keeps Kids Mode on here: the absent main screen is.
  auto alone = controller(false);
  run(*alone, {{Step::kidsOff}});
  EXPECT_TRUE(manager_->get(chat::keys::enableKidsMode));
}

TEST_F(KidsModeTest, ChangedPINReplacesTheOldAndFaceIDNeedsAPassingCheck) {
  auto page = controller();
  // Creating takes two entries. Changing takes three: the current PIN, the new one and the new one
  // again.
  run(*page, {{Step::kidsOn}, {Step::lockOn}, {Step::confirm, "1234"}, {Step::confirm, "1234"},
              {Step::change}, {Step::confirm, "1234"}, {Step::confirm, "5678"}, {Step::confirm, "5678"}});
  EXPECT_EQ(page->alert(), std::nullopt);
  // Made available only now, so the PIN steps above run without biometrics.
  biometrics_.setAvailable(true);
  // The reply is queued first. A failed check must leave Face ID off, while the passing one below
  // turns it on.
  run(*page, {{Step::bioNo}, {Step::faceOn}});
  EXPECT_FALSE(manager_->get(chat::keys::enableKidsModeFaceID));
  run(*page, {{Step::bioYes}, {Step::faceOn}});
  EXPECT_TRUE(manager_->get(chat::keys::enableKidsModeFaceID));
  EXPECT_EQ(biometrics_.reasons().back(), "Authenticate to disable Kids Mode");

  // With Face ID off, turning off Kids Mode asks for the PIN again, which is what the rest of the
  // test needs.
  manager_->set(chat::keys::enableKidsModeFaceID, false);
  run(*page, {{Step::kidsOff}, {Step::confirm, "1234"}});
  EXPECT_EQ(page->alert(), A::incorrectPIN) << "the old PIN no longer opens";
  // The alert for the wrong PIN is closed first, then the whole request starts over with the new
  // PIN.
  run(*page, {{Step::cancel}, {Step::kidsOff}, {Step::confirm, "5678"}});
  EXPECT_FALSE(manager_->get(chat::keys::enableKidsMode));
}

TEST_F(KidsModeTest, RepeatedWrongPINsAreShutOutForAWhile) {
  auto page = controller();
  run(*page, {{Step::kidsOn}, {Step::lockOn}, {Step::confirm, "1234"}, {Step::confirm, "1234"}});
  // The fourth wrong entry still reads as an incorrect PIN; the shutout shows only on the attempt
  // after it.
  for (int i = 0; i < 4; ++i) {
    run(*page, {{Step::kidsOff}, {Step::confirm, "0000"}});
    EXPECT_EQ(page->alert(), A::incorrectPIN) << i;
    run(*page, {{Step::cancel}});
  }
  // The fourth wrong entry shut checks for 30 s: even the right PIN waits.
  run(*page, {{Step::kidsOff}, {Step::confirm, "1234"}});
  EXPECT_EQ(page->alert(), A::tooManyAttempts);
  // The virtual clock has not moved since the last wrong entry, so the full 30 seconds are left.
  EXPECT_EQ(page->waitSeconds(), 30);
  EXPECT_TRUE(manager_->get(chat::keys::enableKidsMode));
  run(*page, {{Step::cancel}});
  // One second past the wait. The correct PIN that was held back above is now accepted.
  clock_.advance(std::chrono::seconds(31));
  run(*page, {{Step::kidsOff}, {Step::confirm, "1234"}});
  EXPECT_FALSE(manager_->get(chat::keys::enableKidsMode));
}

TEST_F(KidsModeTest, PageShowsLockRowsOnlyWhereTheyApply) {
  ui::TestApp app({.loop = &loop_});
  auto page = controller();
  app.setRoot(KidsModeView(page));
  app.advance(1);
  EXPECT_EQ(app.find(ui::byId("settings.switch:Lock Kids Mode")), nullptr);
  // Drives the controller directly while the page is on screen, so the rows found below prove that
  // the view follows the controller's state.
  run(*page, {{Step::kidsOn}, {Step::lockOn}, {Step::confirm, "1234"}, {Step::confirm, "1234"}});
  app.advance(0.5);
  EXPECT_NE(app.find(ui::byId("settings.switch:Lock Kids Mode")), nullptr);
  EXPECT_NE(app.find(ui::byId("kids.changePIN")), nullptr);
  EXPECT_EQ(app.find(ui::byId("settings.switch:Enable Face ID")), nullptr) << "no biometrics here";
}

// The PIN is typed out of sight in every alert that asks for it: creating
// it, changing it and giving it to turn Kids Mode off.
TEST_F(KidsModeTest, EveryPINIsTypedIntoASecureField) {
  ui::TestApp app({.loop = &loop_});
  auto page = controller();
  app.setRoot(KidsModeView(page));
  app.advance(1);
  // A reference to the live record of alerts, so alerts opened later are seen through it too.
  auto& system = app.window().system();
  std::vector<std::string> asked;
  // Types `pin` into the alert on screen and presses `button`.
  const auto answer = [&](const std::string& pin, const std::string& button) {
    app.advance(0.5);
    ASSERT_FALSE(system.alerts.empty());
    // The newest alert is the last in the list, and it must still be open.
    const std::size_t i = system.alerts.size() - 1;
    ASSERT_FALSE(system.alerts[i].dismissed);
    ASSERT_TRUE(system.typeInAlert(i, 0, pin)) << system.alerts[i].title;
    const ui::AlertRecord& alert = system.alerts[i];
    // Collects the placeholder of each field filled in, which the final comparison uses to check
    // the order of the prompts.
    asked.push_back(alert.textFieldPlaceholders[0]);
    EXPECT_TRUE(alert.isSecureField(0)) << alert.textFieldPlaceholders[0];
    // Four bullets for four digits: the length can be seen, the PIN cannot.
    EXPECT_EQ(alert.shownFieldText(0), "\u2022\u2022\u2022\u2022") << alert.textFieldPlaceholders[0];
    ASSERT_TRUE(system.chooseAlertAction(i, button));
    // Lets the controller handle the button, so the following alert is up before the next answer.
    loop_.runUntilIdle();
  };
  page->setKidsMode(true);
  page->setLock(true);
  answer("1234", "Next");
  answer("1234", "Set");
  // The current PIN comes first, then the new one twice, so 1234 is typed once more before 5678.
  page->changePIN();
  answer("1234", "Next");
  answer("5678", "Next");
  answer("5678", "Confirm");
  page->setKidsMode(false);
  answer("5678", "Confirm");
  EXPECT_FALSE(manager_->get(chat::keys::enableKidsMode));
  // Six prompts for six answers: two to create the PIN, three to change it and one to turn Kids
  // Mode off.
  EXPECT_EQ(asked, (std::vector<std::string>{"Enter PIN", "Confirm PIN", "Current PIN", "New PIN", "Confirm New PIN", "PIN"}));
}

}  // namespace
}  // namespace zorb::shell::settings
