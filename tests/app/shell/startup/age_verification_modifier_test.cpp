// The birth-year sheet and error alert over a screen, driven by the session
// model's requests through the real user manager: a request shows the
// sheet, "Continue" stores the year and ends the wait, a known young year
// fails the precheck with the alert, closing the sheet ends the wait
// unverified; the sheet and the alert drawn in every look.
#include "app/shell/startup/age_verification_modifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/temp_folder.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/clock.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/window.h"

namespace zorb::shell {
namespace {

using foundation::testing::TempFolder;
using Options = session::ShowAgeVerificationOptions;

// Wires the modifier to a real user manager over a settings file in a temporary folder. A test
// shows the screen, registers a wait with the user manager, sends a request through the subject,
// and then reads the wait's outcome and the recorded calls. The user manager gets the store as a
// bare pointer, so the store is declared before it and destroyed after it; the folder, declared
// first, goes last.
class AgeVerificationModifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = foundation::UserDefaults::open(folder_ / "settings.json");
    // A fatal failure here keeps the test body from running with a null store.
    ASSERT_TRUE(opened);
    store_ = std::move(*opened);
    chat::UserManagerDependencies d;
    d.store = store_.get();
    d.log = [](std::string_view, telemetry::LogLevel) {};
    users_ = chat::UserManager::create(std::move(d));
    auto s = std::make_shared<AgeVerificationModifierServices>();
    s->users = users_;
    s->requests = &requests_;
    // Events and the sign-out go into one list, so a single comparison covers both which calls
    // happened and their order.
    s->event = [this](const std::string& name, const foundation::Json&) { calls_.push_back(name); };
    s->signOut = [this] { calls_.emplace_back("signOut"); };
    services_ = s;
  }
  // Each test calls this before it sends a request, so the modifier is on screen when the request
  // arrives.
  void show(ui::TestApp& app) {
    app.setRoot(ageVerificationModifier(ui::nodes::Text("Chat"), services_));
    app.advance(0.5);
  }
  // Builds a request for a minimum age of 18 with three distinct event names, so the recorded list
  // tells which one was reported. The argument decides whether confirming the alert signs the user
  // out.
  static Options adult(bool kickOut = false) {
    Options o;
    o.minimumAge = 18;
    o.kickUserOutOnFail = kickOut;
    o.errorTitle = "Not old enough";
    o.shownEvent = "shown";
    o.passedEvent = "passed";
    o.failedEvent = "failed";
    return o;
  }
  bool sheetShown(ui::TestApp& app) { return app.find(ui::byId("ageVerification.sheet")) != nullptr; }

  TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  std::shared_ptr<chat::UserManager> users_;
  runtime::PassthroughSubject<std::optional<Options>> requests_;
  std::shared_ptr<const AgeVerificationModifierServices> services_;
  std::vector<std::string> calls_;
};

TEST_F(AgeVerificationModifierTest, AYearEnteredInTheSheetIsStoredAndEndsTheWait) {
  ui::TestApp app;
  show(app);
  // Empty means the wait has not ended, which a plain bool could not tell apart from an unverified
  // end.
  std::optional<bool> verified;
  users_->awaitBirthYearEntry(18, [&](bool v) { verified = v; });
  requests_.send(adult());
  app.advance(1);
  ASSERT_TRUE(sheetShown(app));
  const ui::View* next = app.find(ui::byId("age.continue"));
  ASSERT_NE(next, nullptr);
  // The wheel is not touched, so the preselected year is what gets stored: 2000, old enough for a
  // minimum of 18.
  app.tap(*next);
  app.advance(1);
  EXPECT_EQ(verified, std::optional<bool>(true)) << "the wheel starts at 2000";
  EXPECT_EQ(users_->knownBirthYear(), std::optional<int>(2000));
  EXPECT_FALSE(sheetShown(app));
  EXPECT_EQ(calls_, (std::vector<std::string>{"shown", "passed"}));
  EXPECT_TRUE(app.window().system().alerts.empty());
}

TEST_F(AgeVerificationModifierTest, AKnownYoungYearShowsTheAlertAndOkSignsOutWhenAsked) {
  // Stored before the request, so the precheck already has a year to judge: someone born in 2020
  // cannot turn 18 before 2038, and no sheet is needed.
  users_->set(chat::keys::anonUserBirthYear, std::optional<std::int64_t>(2020));
  ui::TestApp app;
  show(app);
  std::optional<bool> verified;
  users_->awaitBirthYearEntry(18, [&](bool v) { verified = v; });
  requests_.send(adult(true));
  app.advance(1);
  EXPECT_FALSE(sheetShown(app));
  // The wait ends as soon as the precheck fails; the alert is still unanswered at this point.
  EXPECT_EQ(verified, std::optional<bool>(false));
  auto& alerts = app.window().system().alerts;
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Not old enough");
  ASSERT_TRUE(app.window().system().chooseAlertAction(0, "Ok"));
  app.advance(0.5);
  // The list holds the sign-out alone: on this path neither the shown nor the failed event is
  // reported.
  EXPECT_EQ(calls_, std::vector<std::string>{"signOut"});
}

TEST_F(AgeVerificationModifierTest, ClosingTheSheetEndsTheWaitUnverifiedAndStoresNothing) {
  ui::TestApp app;
  show(app);
  std::optional<bool> verified;
  users_->awaitBirthYearEntry(18, [&](bool v) { verified = v; });
  requests_.send(adult());
  app.advance(1);
  ASSERT_TRUE(sheetShown(app));
  ui::ViewController* sheet = app.window().topViewController();
  ASSERT_NE(sheet, nullptr);
  // Closes the sheet through its controller, without going through the continue button.
  sheet->dismiss(true);
  app.advance(1);
  EXPECT_EQ(verified, std::optional<bool>(false));
  // The year preselected on the wheel must not be stored when the user never confirmed it.
  EXPECT_EQ(users_->knownBirthYear(), std::nullopt);
}

TEST_F(AgeVerificationModifierTest, TheSheetAndTheAlertDrawInEveryLook) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions render;
  render.scale = 2;
  // When no fonts can be created, the renderer keeps its default. The same measurer goes to each
  // app below, so layout and drawing agree on text sizes.
  if (fonts) render.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  const struct {
    const char* suffix;
    bool dark;
    ui::Size size;
  } looks[] = {{"phone-light", false, {390, 844}}, {"phone-dark", true, {390, 844}},
               {"tablet-light", false, {1024, 1366}}, {"tablet-dark", true, {1024, 1366}}};
  for (bool alert : {false, true}) {
    // The user manager is shared by all rounds, so the year is set or cleared per pass: none leads
    // to the sheet, 2020 leads to the alert.
    users_->set(chat::keys::anonUserBirthYear, alert ? std::optional<std::int64_t>(2020) : std::nullopt);
    for (const auto& look : looks) {
      ui::TestAppOptions o;
      o.screen = look.size;
      // The width picks the device traits: 390 gives a phone and 1024 a tablet. The placement
      // checks below split at the same 600.
      o.traits = look.size.width >= 600 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      o.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      o.measurer = render.fonts;
      ui::TestApp app(o);
      show(app);
      requests_.send(adult());
      app.advance(1);
      // Gives each picture its own file, for example age-sheet-phone-dark.png.
      const std::string name = std::string("age-") + (alert ? "alert-" : "sheet-") + look.suffix + ".png";
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / name, render)) << name;
      if (!alert) {
        // On a phone the sheet takes the lower half of the screen; in a
        // regular width it is a card of the form size in the middle over
        // the dimmed screen, its half-height detent unused.
        const ui::View* sheet = app.find(ui::byId("ageVerification.sheet"));
        ASSERT_NE(sheet, nullptr) << name;
        const ui::Rect shown = app.frameInWindow(*sheet);
        // The sheet's own corners are of radius 40 and it paints no
        // background behind the view's own card.
        const ui::View* presented = app.window().topViewController()->view();
        EXPECT_EQ(presented->layer().cornerRadius, 40) << name;
        ASSERT_TRUE(presented->backgroundColor()) << name;
        EXPECT_EQ(presented->backgroundColor()->alpha(), 0) << name;
        if (look.size.width >= 600) {
          EXPECT_NEAR(shown.midX(), look.size.width / 2, 0.5) << name;
          const ui::EdgeInsets safe = app.window().windowSafeAreaInsets();
          // The card is centred in the safe area, not on the screen. With insets of 24 above and
          // 20 below on a height of 1366, the middle would be 24 + 1322 / 2 = 685, against 683 for
          // the whole screen.
          EXPECT_NEAR(shown.midY(), safe.top + (look.size.height - safe.top - safe.bottom) / 2, 0.5) << name;
          EXPECT_LE(shown.width(), 580) << name;
          EXPECT_NE(app.find(ui::byId("sheet.dimming")), nullptr) << name;
        } else {
          // On a height of 844 the limit is 379.8, so a sheet starting at the middle, 422, passes
          // with some room to spare.
          EXPECT_GE(shown.minY(), look.size.height * 0.45) << name;
        }
      }
      // Withdraws the request while this round's app still exists, since the subject lives on into
      // the next round.
      requests_.send(std::nullopt);
      app.advance(1);
    }
  }
}

}  // namespace
}  // namespace zorb::shell
