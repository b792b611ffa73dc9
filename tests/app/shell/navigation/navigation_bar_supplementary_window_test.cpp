/*
 * Drives the supplementary panel's window through a simulated app and checks its visibility, touch
 * handling, blur, footer, text size and drawing. The tests flip the bar's
 * isPresentingSupplementary subject and move time by hand, so a delay can be checked a hundredth
 * of a second to either side. Touches go through a window stack that holds the main window and the
 * panel's window and picks which of them a point belongs to. Most tests begin with open, which
 * rebuilds that whole arrangement. State set on the fixture afterwards reaches the panel through
 * subjects or through an explicit rebuild.
 */
#include "app/shell/navigation/navigation_bar_supplementary_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/chat/user/voice_settings.h"
#include "app/shell/managers/text_size_override.h"
#include "app/shell/navigation/supplementary_panel_fixture.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/window_stack.h"

namespace zorb::shell::navigation {
namespace {

using testing::kTwoVoices;
using testing::languageModel;

class SupplementaryWindowTest : public testing::SupplementaryPanelFixture {
 protected:
  // Can be called again within one test, as the drawing test does for each picture. The old stack,
  // window and app are let go in that order, because the stack points at both windows and the
  // panel's window runs on the app's timeline. Only then does start prepare the fixture with the
  // given settings. The options are taken by value since the loop is filled in here.
  void open(const std::string& values = "{}", ui::TestAppOptions options = {}) {
    stack = ui::WindowStack{};
    window.reset();
    app.reset();
    start(values);
    options.loop = &loop;
    app = std::make_unique<ui::TestApp>(options);
    // The main window: a plain screen taking every touch.
    auto screen = std::make_shared<ui::ViewController>();
    app->setRoot(screen);
    SupplementaryWindowDependencies d;
    d.panel = panel();
    // Reads the member at the moment of the call, so a test can assign conversationID after open
    // and see it at the next rebuild.
    d.selectedConversationID = [this] { return conversationID; };
    d.shortVersion = "1.2";
    d.build = "345";
    d.sceneDidBecomeActive = &becameActive;
    d.sceneWillResignActive = &resignsActive;
    d.textSize = textSizeOverride(users);
    // The window shares the app window's timeline, so app->advance moves the panel's animations
    // and its delayed hiding together with the app.
    window = NavigationBarSupplementaryWindow::create(options.screen, options.safeArea, app->window().timeline(),
                                                      options.traits, std::move(d));
    if (options.measurer) window->setTextMeasurer(options.measurer);
    // The app owns its window, while the stack wants a shared pointer. The empty deleter lends the
    // window out without the stack ever deleting it.
    stack.add(std::shared_ptr<ui::Window>(&app->window(), [](ui::Window*) {}));
    stack.add(window, window->windowLevel());
  }
  // The reference belongs to the current window. Calling open replaces that window, so fetch the
  // controller again instead of keeping the reference.
  NavigationBarSupplementaryViewController& controller() { return *window->navigationBarSupplementaryViewController(); }
  bool shown() const { return !window->isHidden(); }
  bool takesTouches() const { return window->isUserInteractionEnabled(); }
  // Two seconds in steps of a sixtieth, so springs are moved frame by frame and have time to come
  // to rest.
  void settle() {
    for (int i = 0; i < 120; ++i) app->advance(1.0 / 60);
  }

  std::unique_ptr<ui::TestApp> app;
  std::shared_ptr<NavigationBarSupplementaryWindow> window;
  ui::WindowStack stack;
  // Empty stands for a conversation the server has not named yet. open does not reset it, so a
  // value set earlier carries over to the next opening.
  std::optional<std::string> conversationID;
  runtime::PassthroughSubject<std::monostate> becameActive, resignsActive;
};

// Showing is immediate, but closing has two stages: touches are given up at once and the window
// hides half a second later. The delayed check looks at the flag as it stands when the check runs.
// It is neither cancelled by reopening nor restarted by a later close.
TEST_F(SupplementaryWindowTest, ShowsAtOnceAndHidesHalfASecondAfterTheLastCloseThatStillHolds) {
  open();
  EXPECT_FALSE(shown()) << "starts hidden";
  // The level is fixed: setting another one has no effect, so the panel keeps its place above the
  // main window.
  window->setWindowLevel(3);
  EXPECT_EQ(window->windowLevel(), kSupplementaryWindowLevel);

  bar->isPresentingSupplementary.send(true);
  EXPECT_TRUE(shown());
  EXPECT_TRUE(takesTouches());
  EXPECT_EQ(stack.windowAt({195, 600}), window.get()) << "the panel catches every touch";

  bar->isPresentingSupplementary.send(false);
  EXPECT_TRUE(shown()) << "still fading";
  EXPECT_FALSE(takesTouches());
  EXPECT_EQ(stack.windowAt({195, 600}), &app->window()) << "between closing and hiding touches fall through";
  // 0.49 s is just short of the half second; the further 0.02 s brings it to 0.51 s and past the
  // check.
  app->advance(0.49);
  EXPECT_TRUE(shown());
  app->advance(0.02);
  EXPECT_FALSE(shown());

  // Reopened within the delay: the pending check finds it open.
  bar->isPresentingSupplementary.send(true);
  bar->isPresentingSupplementary.send(false);
  app->advance(0.2);
  bar->isPresentingSupplementary.send(true);
  // 0.2 + 0.4 = 0.6 s after the close, so its check has already run by now and left the reopened
  // window alone.
  app->advance(0.4);
  EXPECT_TRUE(shown());
  // Close, reopen, close: the first close's check hides it.
  bar->isPresentingSupplementary.send(false);
  app->advance(0.3);
  bar->isPresentingSupplementary.send(true);
  bar->isPresentingSupplementary.send(false);
  app->advance(0.21);
  EXPECT_FALSE(shown()) << "0.5 s after the first close, though the last was 0.21 s ago";
}

// Built by hand instead of through open, because the flag has to be raised after start and before
// the window is created. A window born under a raised flag stays hidden; it takes a new send of
// true to show it.
TEST_F(SupplementaryWindowTest, TheFlagAtCreationIsNotActedOn) {
  start();
  bar->isPresentingSupplementary.send(true);
  app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.loop = &loop});
  SupplementaryWindowDependencies d;
  d.panel = panel();
  window = NavigationBarSupplementaryWindow::create({390, 844}, {47, 0, 34, 0}, app->window().timeline(),
                                                    ui::TraitCollection::phone(), std::move(d));
  EXPECT_FALSE(shown());
  bar->isPresentingSupplementary.send(false);
  bar->isPresentingSupplementary.send(true);
  EXPECT_TRUE(shown());
}

TEST_F(SupplementaryWindowTest, TheBlurSpringsToFortyPercentAndBackAndReturnsAfterTheBackground) {
  open();
  EXPECT_EQ(controller().blurFraction(), 0);
  ASSERT_TRUE(controller().blurView().effect);
  EXPECT_EQ(controller().blurView().effect->style, ui::BlurStyle::regular);
  bar->isPresentingSupplementary.send(true);
  app->advance(0.05);
  // Sampled while the spring is still under way, to have a value strictly between closed and the
  // maximum that the retargeting below can be compared with.
  const double early = controller().blurFraction();
  EXPECT_TRUE(controller().blurAsksForFrames());
  EXPECT_GT(early, 0);
  EXPECT_LT(early, kBlurFractionCompleteMax);
  // Retargeted mid-way: it turns back from where it is, without a jump.
  bar->isPresentingSupplementary.send(false);
  app->advance(1.0 / 60);
  // One frame after the reversal the fraction may have moved a little, but a restart from 0 or
  // from the maximum would normally land further than 0.1 away.
  EXPECT_NEAR(controller().blurFraction(), early, 0.1);
  bar->isPresentingSupplementary.send(true);
  settle();
  EXPECT_NEAR(controller().blurFraction(), kBlurFractionCompleteMax, 1e-3);
  EXPECT_FALSE(controller().blurAsksForFrames()) << "once the blur arrived";

  // Going to the background fades the whole view out while the panel stays presented. Coming back
  // must restore both the alpha and the blur without another send on the bar's flag.
  resignsActive.send({});
  app->advance(0.3);
  EXPECT_EQ(controller().view()->alpha(), 0);
  becameActive.send({});
  app->advance(0.3);
  EXPECT_EQ(controller().view()->alpha(), 1);
  // The tolerance is far tighter than the 1e-3 used after settling: the fraction must sit on its
  // target, not merely close to it.
  EXPECT_NEAR(controller().blurFraction(), kBlurFractionCompleteMax, 1e-9);

  bar->isPresentingSupplementary.send(false);
  settle();
  EXPECT_NEAR(controller().blurFraction(), 0, 1e-3);
  EXPECT_FALSE(controller().blurAsksForFrames()) << "once the blur arrived";
}

// The drag is measured from where the finger landed, not from its highest point, and closes while
// the finger is still down. Exactly 30 points is not enough: 630 - 600 = 30 stays open, 631 - 600
// = 31 closes.
TEST_F(SupplementaryWindowTest, ATapOutsideTheCardOrADragOfMoreThanThirtyPointsDownCloses) {
  open(R"({"feature_gates": {"ios_use_backend_models": true}})");
  backendModels({languageModel("fast", "Fast", true)}, "fast");
  bar->isPresentingSupplementary.send(true);
  app->advance(0.5);
  window->layoutIfNeeded();
  ASSERT_NE(app->find(ui::byId("supplementaryCard"), window.get()), nullptr);

  const struct {
    const char* name;
    std::vector<double> path;  // vertical positions of the finger after it lands at 600
    bool closed;
  } cases[] = {
      {"30 points down", {615, 630}, false},
      {"up, then 30 below the start", {560, 600, 630}, false},
      {"31 points down, finger still down", {615, 631}, true},
      {"sideways", {600}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sent in each round because a round may have closed the panel; the next one needs it open
    // again.
    bar->isPresentingSupplementary.send(true);
    stack.touchDown(1, {195, 600});
    double x = 195;
    for (double y : c.path) {
      // Drifting 20 points sideways at each step keeps the finger moving even when its height does
      // not change, and shows that only the vertical distance counts.
      x += 20;
      app->advance(0.02);
      stack.touchMove(1, {x, y});
    }
    app->advance(0.02);
    // Read before the finger lifts, so a close seen here comes from the drag itself and not from
    // the touch ending.
    EXPECT_EQ(!bar->isPresentingSupplementary.value(), c.closed);
    stack.touchUp(1, {x, c.path.back()});
    // Longer than the half-second hiding delay, so a check left by one round cannot fall into the
    // next.
    app->advance(0.6);
  }

  bar->isPresentingSupplementary.send(true);
  app->advance(0.1);
  stack.touchDown(1, {195, 700});
  app->advance(0.02);
  stack.touchUp(1, {195, 700});
  app->advance(0.1);
  EXPECT_FALSE(bar->isPresentingSupplementary.value()) << "a tap on the background closes";
  // The panel is already closed here, and the escape gesture still reports itself as handled.
  EXPECT_TRUE(controller().accessibilityPerformEscape());
}

TEST_F(SupplementaryWindowTest, TheFooterShowsTheServerIdAndVersionOnceTheConversationHasOne) {
  open();
  bar->isPresentingSupplementary.send(true);
  window->layoutIfNeeded();
  EXPECT_EQ(app->find(ui::byId("supplementaryFooter"), window.get()), nullptr) << "a new conversation: no footer";
  conversationID = "c-42";
  // conversationID is a plain member that announces nothing, so the panel has to be built again to
  // read it.
  controller().rebuild();
  window->layoutIfNeeded();
  const ui::View* footer = app->find(ui::byId("supplementaryFooter"), window.get());
  ASSERT_NE(footer, nullptr);
  const ui::View* text = app->find(ui::byType("Label"), footer);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(ui::shownText(*text), "c-42 (v1.2x345)");
  // Missing version parts drop out while the "v" and the "x" between them stay, which leaves
  // "(vx)".
  EXPECT_EQ(supplementaryFooterText("c-42", std::nullopt, std::nullopt), "c-42 (vx)");
}

TEST_F(SupplementaryWindowTest, ThePanelsTextFollowsTheUsersTextSize) {
  using models::ZorbDynamicTypeSize;
  open();
  conversationID = "c-42";
  bar->isPresentingSupplementary.send(true);
  controller().rebuild();
  // How wide the footer's line draws: it grows with the text size.
  auto footerWidth = [&] {
    app->advance(0.1);
    window->layoutIfNeeded();
    const ui::View* footer = app->find(ui::byId("supplementaryFooter"), window.get());
    const ui::View* text = footer ? app->find(ui::byType("Label"), footer) : nullptr;
    // Zero means no footer was found. The assertion on the first width keeps the later comparisons
    // from passing on two missing footers.
    return text ? text->frame().width() : 0.0;
  };
  const double system = footerWidth();
  ASSERT_GT(system, 0);

  // A choice made on the settings page reaches the open panel, and stays
  // when the panel is built again.
  users->setOverrideDynamicTypeSize.send(ZorbDynamicTypeSize::xxxLarge);
  const double largest = footerWidth();
  EXPECT_GT(largest, system);
  controller().rebuild();
  EXPECT_DOUBLE_EQ(footerWidth(), largest);

  // The stored choice wins over the last one sent; none gives the system's
  // size back.
  users->set(chat::keys::overrideDynamicTypeSize, ZorbDynamicTypeSize::xSmall);
  // The store says xSmall while the subject says xxxLarge. The send makes the panel look again,
  // and a width below the system's shows that it took the stored size.
  users->setOverrideDynamicTypeSize.send(ZorbDynamicTypeSize::xxxLarge);
  EXPECT_LT(footerWidth(), system);
  // The store is emptied before the send, so nothing is left to win over the empty choice when the
  // panel reacts.
  users->set(chat::keys::overrideDynamicTypeSize, std::nullopt);
  users->setOverrideDynamicTypeSize.send(std::nullopt);
  EXPECT_DOUBLE_EQ(footerWidth(), system);
}

// Writes eight pictures, text and voice mode in four looks each, and checks the card's place in
// every one. The window is opened anew for each picture, since screen size, traits and settings
// are fixed at creation.
TEST_F(SupplementaryWindowTest, ThePanelDrawsInTextAndVoiceModesInEveryLook) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions render;
  if (fonts) render.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  const struct {
    const char* suffix;
    bool dark;
    ui::Size size;
  } looks[] = {{"phone-light", false, {390, 844}}, {"phone-dark", true, {390, 844}},
               {"tablet-light", false, {1024, 1366}}, {"tablet-dark", true, {1024, 1366}}};
  for (bool voice : {false, true}) {
    for (const auto& look : looks) {
      const std::string file = std::string("panel-") + (voice ? "voice-" : "text-") + look.suffix + ".png";
      SCOPED_TRACE(file);
      ui::TestAppOptions o;
      o.screen = look.size;
      const bool tablet = look.size.width >= 600;
      o.traits = tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      o.safeArea = tablet ? ui::EdgeInsets{24, 0, 20, 0} : ui::EdgeInsets{47, 0, 34, 0};
      o.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      // Layout and drawing use the same measurer, so lines are drawn with the widths they were
      // laid out for.
      o.measurer = render.fonts;
      open(std::string(R"({"feature_gates": {"ios_use_backend_models": true, "customize_zorb_enabled": true,
                           "allow_voice_speed_selection": true, "voice_mode_autoplay_suggestions_enabled": true},
                           "dynamic_configs": {)") +
               kTwoVoices + "}}",
           o);
      auto lab = languageModel("lab", "Lab build", false);
      lab.badgeText = "beta";
      auto fast = languageModel("fast", "Fast", true);
      fast.description = "Quick answers for everyday questions";
      backendModels({fast, languageModel("expert", "Expert", true), lab}, "fast");
      users->set(chat::keys::voiceModeSelectedVoice, std::string("Breeze"));
      conversationID = "c-0193";
      main->presentation().isVoicePresented().send(voice);
      bar->isPresentingSupplementary.send(true);
      settle();
      window->layoutIfNeeded();
      // Draws the stack's visible windows together, so the panel appears over the main window as
      // it would on screen.
      ASSERT_TRUE(ui::writeLayeredPng(stack.visibleWindows(), dir / file, render));

      const ui::View* card = app->find(ui::byId("supplementaryCard"), window.get());
      ASSERT_NE(card, nullptr);
      const ui::Rect frame = app->frameInWindow(*card);
      // With the phone's inset this is 47 + 48 = 95 points, with the tablet's 24 + 48 = 72; the
      // half point allows for rounding.
      EXPECT_GE(frame.minY(), o.safeArea.top + 48 - 0.5) << "48 points under the top";
      if (tablet) {
        EXPECT_LE(frame.width(), 700.5) << "at most 700 wide in full screen";
        EXPECT_NEAR(frame.midX(), look.size.width / 2, 1) << "centred";
      } else {
        EXPECT_GT(frame.width(), look.size.width - 60) << "spans the phone";
        EXPECT_LE(frame.maxX(), look.size.width + 0.5);
      }
      if (voice) EXPECT_NE(app->find(ui::byId("voiceSpeedMenu"), window.get()), nullptr);
      else EXPECT_NE(app->find(ui::byId("customizeZorb"), window.get()), nullptr);
    }
  }
}

}  // namespace
}  // namespace zorb::shell::navigation
