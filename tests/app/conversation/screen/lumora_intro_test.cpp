// When the Lumora intro sheet comes up, on the virtual clock: the opening
// count against the parameter, the gate, side pages before and during the
// half-second wait, the push-permission alert, a signed-out user signing
// in later, once per run, and what the button and a swipe store and do.
#include "app/conversation/screen/lumora_intro.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"

namespace zorb::conversation::screen {
namespace {

using chat::SidebarLayout;

class LumoraIntroTest : public ::testing::Test {
 protected:
  LumoraIntroInputs inputs() {
    LumoraIntroInputs in;
    in.loop = &loop_;
    in.gate = gate_;
    in.sidebarLayout = layout_;
    in.currentSidebarLayout = [this] { return layout_.value(); };
    in.hasSeenIntro = [this] { return seen_; };
    in.markIntroSeen = [this] { seen_ = true; ++seenWrites_; };
    in.isAlertPresented = [this] { return alert_; };
    in.appOpenCount = [this] { return opened_; };
    in.openingsParameter = [this] { return parameter_; };
    in.lowerKeyboard = [this] { ++keyboardLowered_; };
    in.isShowingIntro = showing_;
    in.signedIn = signedIn_;
    in.showLumoraPage = [this] { ++lumoraPages_; };
    return in;
  }
  void wait(double seconds) {
    loop_.advance(std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(seconds)));
  }
  bool up() const { return intro_->showSheet().value(); }
  void make() {
    intro_ = std::make_unique<LumoraIntro>(inputs());
    intro_->start();
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  runtime::CurrentValueSubject<std::optional<bool>> gate_{true};
  runtime::CurrentValueSubject<SidebarLayout> layout_{SidebarLayout::none};
  std::shared_ptr<runtime::CurrentValueSubject<bool>> showing_ = std::make_shared<runtime::CurrentValueSubject<bool>>(false);
  runtime::CurrentValueSubject<bool> signedIn_{true};
  bool seen_ = false;
  int seenWrites_ = 0;
  bool alert_ = false;
  int opened_ = 3;
  std::optional<int> parameter_;
  int keyboardLowered_ = 0;
  int lumoraPages_ = 0;
  std::unique_ptr<LumoraIntro> intro_;
};

TEST_F(LumoraIntroTest, OpeningsGateAndSeenFlagDecideTheRaise) {
  static const struct Case {
    const char* name;
    std::optional<bool> gate;
    int opened;
    std::optional<int> parameter;
    bool seen;
    bool raised;
  } cases[] = {
      {"third opening, default", true, 3, std::nullopt, false, true},
      {"second opening, default", true, 2, std::nullopt, false, false},
      {"parameter 0, first opening", true, 0, 0, false, true},
      {"parameter 5, fourth opening", true, 4, 5, false, false},
      {"gate off", false, 10, std::nullopt, false, false},
      {"gate unknown", std::nullopt, 10, std::nullopt, false, false},
      {"seen before", true, 10, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gate_.send(c.gate);
    opened_ = c.opened;
    parameter_ = c.parameter;
    seen_ = c.seen;
    showing_->send(false);
    make();
    wait(0.4);
    EXPECT_FALSE(up()) << "not before half a second";
    wait(0.2);
    EXPECT_EQ(up(), c.raised);
    EXPECT_EQ(keyboardLowered_ > 0, c.raised);
    keyboardLowered_ = 0;
    intro_.reset();
  }
}

TEST_F(LumoraIntroTest, SidePagesAndTheAlertPostponeToTheNextChange) {
  layout_.send(SidebarLayout::left);
  make();
  wait(1);
  EXPECT_FALSE(up());
  layout_.send(SidebarLayout::none);
  wait(1);
  EXPECT_TRUE(up()) << "closing the side page tries again";
  intro_->dismissed();

  seen_ = false;
  showing_->send(false);
  make();
  // A side page opens within the half second: the raise stops.
  wait(0.2);
  layout_.send(SidebarLayout::lumora);
  wait(1);
  EXPECT_FALSE(up());
  EXPECT_FALSE(intro_->hasShownThisRun());
  alert_ = true;
  layout_.send(SidebarLayout::none);
  wait(1);
  EXPECT_FALSE(up()) << "the push-permission alert is up";
  alert_ = false;
  gate_.send(true);
  wait(1);
  EXPECT_TRUE(up());
}

TEST_F(LumoraIntroTest, ASignedOutRaiseWaitsForSignInAndOnlyOncePerRun) {
  signedIn_.send(false);
  make();
  wait(1);
  EXPECT_TRUE(showing_->value()) << "the signal is raised";
  EXPECT_FALSE(up());
  signedIn_.send(true);
  EXPECT_TRUE(up());

  // Swiped away: stored as seen, no page switch; nothing more this run.
  intro_->dismissed();
  EXPECT_FALSE(up());
  EXPECT_FALSE(showing_->value());
  EXPECT_TRUE(seen_);
  EXPECT_EQ(seenWrites_, 1);
  seen_ = false;
  layout_.send(SidebarLayout::left);
  layout_.send(SidebarLayout::none);
  wait(1);
  EXPECT_FALSE(up()) << "once per run";
  EXPECT_EQ(lumoraPages_, 0);
}

// Checks in quick succession (the gate read, the page, the view coming on
// screen again) schedule several raises; closing the intro before the last
// of them runs keeps it closed.
TEST_F(LumoraIntroTest, AnIntroClosedQuicklyStaysClosedThoughMoreRaisesWereScheduled) {
  make();
  intro_->start();
  wait(0.2);
  gate_.send(true);
  wait(0.35);
  ASSERT_TRUE(up()) << "the first raise";
  intro_->tryItOut();
  ASSERT_FALSE(up());
  wait(1);
  EXPECT_FALSE(up()) << "the later raise brought it back";
  EXPECT_FALSE(showing_->value());
  EXPECT_EQ(keyboardLowered_, 1);
}

TEST_F(LumoraIntroTest, TryItOutClosesStoresAndOpensTheLumoraPageLater) {
  make();
  wait(1);
  ASSERT_TRUE(up());
  intro_->tryItOut();
  EXPECT_FALSE(up());
  EXPECT_TRUE(seen_);
  EXPECT_EQ(seenWrites_, 1);
  wait(0.2);
  EXPECT_EQ(lumoraPages_, 0);
  wait(0.2);
  EXPECT_EQ(lumoraPages_, 1);
}

TEST_F(LumoraIntroTest, TheHandedInSheetGetsTheIntrosTextsAndButtonsThatCloseOrOpenTheImageTab) {
  std::vector<ImageTabIntroContent> made;
  LumoraIntroInputs in = inputs();
  in.makeSheet = [&](ImageTabIntroContent content) {
    made.push_back(content);
    return ui::Node();
  };
  intro_ = std::make_unique<LumoraIntro>(std::move(in));
  intro_->start();
  wait(1);
  ASSERT_TRUE(up());
  intro_->sheet();
  ASSERT_EQ(made.size(), 1u);
  const ImageTabIntroContent& content = made[0];
  EXPECT_EQ(content.imageName, "ImageTabPreview");
  EXPECT_EQ(content.earlyAccessHeader, "Early Access Beta");
  EXPECT_EQ(content.title, "Lumora Anything");
  EXPECT_EQ(content.description, "Introducing the fastest image and video generation experience.");
  EXPECT_EQ(content.continueText, "Try it out");
  EXPECT_FALSE(content.darkTheme);

  // The close button stores the intro as seen and opens nothing.
  content.dismiss();
  EXPECT_FALSE(up());
  EXPECT_TRUE(seen_);
  wait(1);
  EXPECT_EQ(lumoraPages_, 0);

  // "Try it out" on a sheet made again opens the image tab.
  intro_->sheet();
  made.back().action();
  wait(0.5);
  EXPECT_EQ(lumoraPages_, 1);

  // Without a factory there is no sheet; once the intro is gone its
  // buttons do nothing.
  auto dismiss = made.back().dismiss;
  intro_.reset();
  seen_ = false;
  dismiss();
  EXPECT_FALSE(seen_);
  LumoraIntro(inputs()).sheet();
  EXPECT_EQ(made.size(), 2u);
}

}  // namespace
}  // namespace zorb::conversation::screen
