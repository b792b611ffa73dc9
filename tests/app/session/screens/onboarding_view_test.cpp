// The onboarding screen: its appearance timeline, the prompt that wins,
// when Skip shows and what it does, the switch to the permission view, the
// typewriter, and the controller's forced dark appearance and keyboard.
#include "app/session/screens/onboarding_view.h"

#include <gtest/gtest.h>

#include "app/session/screens/onboarding_view_controller.h"
#include "app/session/screens/screens_fixture.h"
#include "app/session/screens/typewriter_text.h"
#include "platform/ui/declarative/hosting_view.h"

namespace zorb::session::screens {
namespace {

using namespace ui::nodes;
using testing::ScreensFixture;

// Takes well-formed JSON text. The "malformed" configs used below are valid JSON of the wrong
// shape, so it is the screen's decoding that they try, not this parser.
foundation::Json parse(const char* text) { return foundation::Json::parse(text); }

class OnboardingViewTest : public ScreensFixture {
 protected:
  // The onboarding controller in a window, on an offline backend unless told.
  void show(bool offline = true, ui::TestAppOptions options = {}) {
    // A model that already exists is kept, so the offline argument counts only on the first call.
    // A test that calls this in a loop keeps one model throughout unless it resets model_ itself.
    if (!model_) makeModel(offline);
    auto& app = makeApp(options);
    controller_ = std::make_shared<OnboardingViewController>(context_);
    app.setRoot(controller_);
    host_->root = controller_;
    // Runs what is due at once without moving the clock, so the delays the tests measure are
    // counted from this point.
    app.advance(0);
  }
  // Gives an empty string both when there is no typewriter and when no letter has been typed yet.
  // A test that must tell the two apart first asserts that the tagline exists.
  std::string typed() {
    ui::View* v = find("typewriter.text");
    ui::View* label = v ? app_->find(ui::byType("Label"), v) : nullptr;
    return label ? ui::shownText(*label) : std::string();
  }
  std::shared_ptr<OnboardingViewController> controller_;
};

TEST_F(OnboardingViewTest, TaglineAndPromptAreaAppearAfterTheirDelayAndTheTaglineTypesItself) {
  show();
  EXPECT_TRUE(visible("onboarding.logo"));
  EXPECT_EQ(find("onboarding.promptArea"), nullptr);
  app_->advance(1.0);
  EXPECT_EQ(find("onboarding.tagline"), nullptr) << "nothing shows before 1.1 s";
  // The two steps add up to 1.11 s, just past the 1.1 s delay. Together with the check at 1.0 s
  // this pins the delay from both sides.
  app_->advance(0.11);
  ASSERT_NE(find("onboarding.promptArea"), nullptr);
  ASSERT_NE(find("onboarding.tagline"), nullptr);
  // At 0.03 s a letter, 0.2 s is enough for about six of the tagline's 17 letters, so the text
  // must be neither empty nor complete. All 17 need about 0.51 s, which the further second below
  // covers.
  app_->advance(0.2);
  const std::string part = typed();
  EXPECT_FALSE(part.empty());
  EXPECT_LT(part.size(), std::string("Fathom the Cosmos").size()) << "typed one letter every 0.03 s";
  app_->advance(1);
  EXPECT_EQ(typed(), "Fathom the Cosmos");
}

TEST_F(OnboardingViewTest, PromptPrecedence) {
  // Each row gives the stored config and the pending link, then what must be on screen. The
  // fallback warning is checked apart from the prompt: with no config and a redirect, the car
  // prompt shows and the warning is still logged.
  static const struct {
    const char* name;
    const char* config;  // null: no config at all
    bool redirect;
    const char* shown;  // accessibility id of the prompt, null for none
    bool tagline;
    bool fallbackWarning;
  } cases[] = {
      {"auth banner wins over the car prompt", R"({"banners":[{"screen":"chat","title":"Chat"},{"screen":"auth","title":"Sign-in is slow today"}]})",
       true, "trafficBanner", false, false},
      {"car prompt without a config (which decodes to nothing)", nullptr, true, "onboarding.voltaraPrompt", false, true},
      {"banner for another screen only", R"({"banners":[{"screen":"chat","title":"Chat"}]})", false, nullptr, true, false},
      {"malformed config falls back", R"({"banners":"nope"})", false, nullptr, true, true},
      {"config that is not an object", R"([1,2])", false, nullptr, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The config map, the link and the log outlive a case, so each is set anew. Without the clear,
    // the row that has no config would still see the banners of the row before it.
    configs_.clear();
    if (c.config) configs_["traffic_banner_ios_config"] = parse(c.config);
    host_->link = c.redirect ? PendingAccountLink{.environment = "prod", .redirectID = "r-1"} : PendingAccountLink{};
    // The warning of an earlier row would otherwise still be found, and the banner for another
    // screen, which expects none, would fail.
    host_->log_.lines.clear();
    show();
    // Two seconds is well past the 1.1 s delay, so a tagline that is missing now was left out by
    // choice and is not merely late.
    app_->advance(2);
    if (c.shown) {
      EXPECT_TRUE(visible(c.shown));
    } else {
      EXPECT_EQ(find("trafficBanner"), nullptr);
      EXPECT_EQ(find("onboarding.voltaraPrompt"), nullptr);
    }
    EXPECT_EQ(find("onboarding.tagline") != nullptr, c.tagline);
    EXPECT_EQ(host_->log_.has("FALLING BACK to empty traffic config", telemetry::LogLevel::warning), c.fallbackWarning);
    // Drops the window and its screen, so that the next row starts its appearance timeline from
    // zero.
    app_.reset();
  }
}

TEST(SkipEligibility, GateAndStoredBirthYear) {
  static const struct {
    bool gate;
    // The outer optional is empty when there is no user manager; the inner one is empty when there
    // is a manager but no stored year. Both leave Skip to the gate alone.
    std::optional<std::optional<int>> birthYear;
    bool eligible;
  } cases[] = {
      {false, std::nullopt, false},
      {true, std::nullopt, true},                            // no user manager yet
      {true, std::optional<int>(), true},                    // none stored
      {true, std::optional<int>(2026 - 10), false},          // under the minimum
      {true, std::optional<int>(2026 - 13), true},           // exactly the minimum
      {false, std::optional<int>(1990), false},
  };
  for (const auto& c : cases) {
    // The age is a difference of years against a minimum of 13: 2026 - 2016 = 10 is refused, while
    // 2026 - 2013 = 13 is just enough. A closed gate refuses even the 1990 row, whose age would
    // pass.
    EXPECT_EQ(skipEligible(c.gate, c.birthYear, 2026, 13), c.eligible);
  }
}

TEST_F(OnboardingViewTest, SkipFollowsTheGateOnFlagUpdatesOnlyWithoutCredentials) {
  show();
  EXPECT_EQ(find("onboarding.skip"), nullptr);
  host_->gates["allow_authless"] = true;
  // The gate is changed before the update is sent, so whatever reads it in answer to the update
  // sees the new value.
  context_->featureFlagUpdates.send({});
  app_->advance(0.1);
  EXPECT_TRUE(visible("onboarding.skip"));

  // With credentials present, a flag update changes nothing.
  model_->credentials.send(Credentials::authed(AuthedCredentials{.sessionCookie = "c"}));
  // The gate is now closed, so a screen that followed this update would hide Skip. That it stays
  // visible shows the credentials stopped the change.
  host_->gates["allow_authless"] = false;
  context_->featureFlagUpdates.send({});
  app_->advance(0.1);
  EXPECT_TRUE(visible("onboarding.skip"));
}

TEST_F(OnboardingViewTest, StoredBirthYearUnderTheMinimumAgeHidesSkip) {
  host_->gates["allow_authless"] = true;
  host_->parameters["settings.minimum_age"] = 18;
  // The outer optional is filled, meaning that a user manager exists. The ages come out as 17 here
  // and 18 below, one on each side of the minimum of 18, with 2026 as the current year.
  context_->anonUserBirthYear = [] { return std::optional<std::optional<int>>(std::optional<int>(2026 - 17)); };
  show();
  EXPECT_EQ(find("onboarding.skip"), nullptr);
  context_->anonUserBirthYear = [] { return std::optional<std::optional<int>>(std::optional<int>(2026 - 18)); };
  // Replacing the function announces nothing by itself; this call tells the screen to look at the
  // context again.
  context_->changed();
  app_->advance(0.1);
  EXPECT_TRUE(visible("onboarding.skip"));
}

TEST_F(OnboardingViewTest, SkipTurnsAnonymousAtOnceAndSetsUpAnAnonymousAccount) {
  host_->gates["allow_authless"] = true;
  show(/*offline=*/false);
  ASSERT_TRUE(app_->tap(*find("onboarding.skip")));
  // Checked straight after the tap, before the test waits for anything, so the state must change
  // within the tap itself while the account set-up is still under way.
  EXPECT_EQ(model_->zorbState.value(), ZorbState::authless());
  EXPECT_FALSE(model_->credentials.value().has_value()) << "the state changes before the set-up ends";
  EXPECT_EQ(host_->eventsNamed("auth_skip_tapped").size(), 1u);
  waitFor([&] { return model_->credentials.value().has_value(); });
  ASSERT_TRUE(model_->credentials.value().has_value());
  EXPECT_FALSE(model_->credentials.value()->isAuthed());
}

TEST_F(OnboardingViewTest, PermissionRequestReplacesTheForegroundUntilItEnds) {
  show();
  app_->advance(2);
  model_->showNotificationsRequest.send(true);
  // Leaves time for the foreground to give way to the permission view and for that view's own
  // delayed alert to appear, which the answer below needs.
  app_->advance(1.2);
  EXPECT_TRUE(visible("pushPermission"));
  EXPECT_EQ(find("onboarding.foreground"), nullptr);
  ASSERT_EQ(app_->window().system().alerts.size(), 1u);
  ASSERT_TRUE(app_->window().system().chooseAlertAction(0, "Don't Allow"));
  app_->advance(1.2);
  EXPECT_EQ(find("pushPermission"), nullptr);
  EXPECT_TRUE(visible("onboarding.foreground"));
  // The foreground's hooks run again: the prompt area comes back after its delay.
  app_->advance(1.2);
  EXPECT_NE(find("onboarding.promptArea"), nullptr);
}

TEST_F(OnboardingViewTest, OtherOptionsHidesTheTaglineForGood) {
  show();
  app_->advance(2);
  ASSERT_NE(find("onboarding.tagline"), nullptr);
  app_->tap(*find("login.otherOptions"));
  app_->advance(0.6);
  EXPECT_EQ(find("onboarding.tagline"), nullptr);
  EXPECT_EQ(find("login.otherOptions"), nullptr);
  EXPECT_TRUE(visible("login.email"));
}

TEST_F(OnboardingViewTest, DelayedStepsOfAScreenThatIsGoneDoNothing) {
  show();
  // Only about 0.1 s of typing has passed, roughly three of 17 letters, so the rest are still
  // waiting on the clock when the screen is taken away.
  app_->advance(1.2);  // the typewriter has scheduled its letters
  app_->setRoot(std::make_shared<ui::ViewController>());
  // The test's own reference has to go as well as the window's, because it would keep the old
  // screen alive and the late steps would still find it.
  controller_.reset();
  app_->advance(2);  // letters and the text flag fall due with nothing to touch
  EXPECT_EQ(find("typewriter.text"), nullptr);
}

TEST_F(OnboardingViewTest, TypewriterWithEmptyTextTypesNothingAndStillBlinks) {
  makeModel(true);
  auto& app = makeApp();
  app.setRoot(Component([this](ui::BuildContext&) {
    return VStack({TypewriterText(loop_, "", 0.03), TypewriterText(loop_, "Hi", 0.03)});
  }));
  app.advance(0.5);
  auto underscores = app.findAll(ui::byId("typewriter.underscore"));
  ASSERT_EQ(underscores.size(), 2u);
  // The underscore of the empty text is hidden after half a second, so its blinking does not
  // depend on a letter having been typed.
  EXPECT_FALSE(app.isVisible(*app.find(ui::byText("_"), underscores[0]))) << "the blink started";
  auto texts = app.findAll(ui::byId("typewriter.text"));
  // The matches are used in the order of the stack: index 0 is the empty text and index 1 is "Hi",
  // which needs only about 0.06 s to type.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(ui::shownText(*app.find(ui::byType("Label"), texts[0])), "");
  EXPECT_EQ(ui::shownText(*app.find(ui::byType("Label"), texts[1])), "Hi");
}

TEST(TypewriterCharacters, WholeCodePointsAndMalformedBytes) {
  // Three entries come from six bytes, since the letters take one, two and three bytes in UTF-8.
  // Splitting by bytes would show broken characters while typing.
  EXPECT_EQ(typewriterCharacters("Zö✓"), (std::vector<std::string>{"Z", "ö", "✓"}));
  // A lead byte with nothing after it becomes an entry of its own, so no input is lost and the
  // reading stops at the end of the string.
  EXPECT_EQ(typewriterCharacters(std::string("a\xC3", 2)), (std::vector<std::string>{"a", "\xC3"}));
  EXPECT_TRUE(typewriterCharacters("").empty());
}

TEST_F(OnboardingViewTest, ControllerIgnoresTheKeyboardAndFollowsItsViewsSize) {
  show();
  ui::HostingController* hosting = controller_->hostingController();
  ASSERT_NE(hosting, nullptr);
  EXPECT_FALSE(hosting->hostingView().avoidsKeyboard());
  const ui::Rect before = app_->frameInWindow(*find("onboarding.bottomBlock"));
  // Only the width is meant to differ, so the hosted view must take on 600 while the bottom block
  // keeps its lower edge.
  controller_->view()->setFrame({0, 0, 600, 844});
  app_->advance(0.1);
  EXPECT_EQ(hosting->view()->frame().width(), 600);
  EXPECT_EQ(app_->frameInWindow(*find("onboarding.bottomBlock")).maxY(), before.maxY());
}

TEST_F(OnboardingViewTest, TermsLinkToTheWebsitesLegalPages) {
  const ui::AttributedString terms = termsText("https://zorb.example");
  EXPECT_EQ(terms.string(), "By continuing you agree to the Terms of Service and Privacy Policy.");
  std::vector<std::string> links;
  terms.enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange) {
    // Runs without a link are the plain words in between and are skipped. Links are gathered in
    // text order, so the comparison also fails if they are swapped or if one is split over two
    // runs.
    if (a.link) links.push_back(*a.link);
  });
  EXPECT_EQ(links, (std::vector<std::string>{"https://zorb.example/legal/terms-of-service",
                                             "https://zorb.example/legal/privacy-policy"}));
}

}  // namespace
}  // namespace zorb::session::screens
