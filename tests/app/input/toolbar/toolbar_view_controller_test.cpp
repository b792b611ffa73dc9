// The toolbar's host: the hosted toolbar and the band follow the keyboard
// before system 26 and the safe area from 26; the band's width limit
// follows the text size; the band's visibility follows the selected
// conversation, throttled.
#include "app/input/toolbar/toolbar_view_controller.h"

#include <gtest/gtest.h>

#include "platform/runtime/clock.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;
using namespace std::chrono_literals;

// Messages and a server ID are chosen separately because the band tells three cases apart: no
// messages hides it, messages with an ID show it, and messages without an ID are the first turn of
// a new conversation, which gets the delayed fade.
models::Conversation conversation(bool withMessages, bool withServerID) {
  std::vector<models::Message> messages;
  if (withMessages) {
    models::Message m;
    m.localID = "m1";
    m.message = "Hello";
    messages.push_back(m);
  }
  models::Conversation c({}, std::move(messages), foundation::Date::fromReferenceSeconds(0));
  if (withServerID) c.conversationID = "c1";
  return c;
}

// Time is virtual: the throttle and the fades move on when a test advances the app, so the waits
// cost no real time and the results do not depend on the machine.
class ToolbarViewControllerTest : public ::testing::Test {
 protected:
  // Can be called several times in one test; each call replaces the app and hosts a new controller
  // over the same toolbar and conversation subject. The loop in the options is overwritten,
  // because app and controller must share one clock for the timings to agree.
  std::shared_ptr<ToolbarViewController> show(ui::SystemVersion version, ui::TestAppOptions options = {}) {
    options.loop = &loop_;
    app_ = std::make_unique<ui::TestApp>(options);
    auto controller = std::make_shared<ToolbarViewController>(ToolbarViewController::Dependencies{
        .loop = loop_,
        .toolbar = toolbar_,
        .content = VStack({Spacer(), ColorNode(ui::Color::white()).frame(std::nullopt, 60).accessibilityIdentifier("bar")}),
        .selectedConversationChanged = conversations_,
        .systemVersion = version});
    app_->setRoot(controller);
    // Gives the first layout time to happen, so callers can read frames straight away.
    app_->advance(0.1);
    return controller;
  }
  double hostedBottom(ToolbarViewController& controller) {
    return app_->frameInWindow(*controller.hostingController()->view()).maxY();
  }

  // The order of these members matters: the loop refers to the clock, and the app, declared last,
  // is destroyed first while the loop it points at still exists.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<ToolbarViewModel> toolbar_ = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  runtime::PassthroughSubject<models::Conversation> conversations_;
  std::unique_ptr<ui::TestApp> app_;
};

// Versions 25 and 26 pin the switch from both sides. With a keyboard 336 high on the 844 point
// screen, the older systems lift the toolbar's bottom to 508, while 26 leaves it at 810.
TEST_F(ToolbarViewControllerTest, BeforeSystem26TheToolbarRidesOnTheKeyboardFrom26OnTheSafeArea) {
  static const struct {
    int major;
    bool followsSafeArea;
  } cases[] = {{18, false}, {25, false}, {26, true}};
  for (const auto& c : cases) {
    auto controller = show(ui::SystemVersion{c.major});
    EXPECT_EQ(controller->followsSafeArea(), c.followsSafeArea) << c.major;
    // Keyboard down: both guides sit on the bottom safe area (844 - 34).
    EXPECT_NEAR(hostedBottom(*controller), 810, 0.5) << c.major;
    app_->window().showKeyboard(336);
    app_->advance(0.5);
    EXPECT_NEAR(hostedBottom(*controller), c.followsSafeArea ? 810 : 844 - 336, 0.5) << c.major;
    // The band reaches the bottom edge, its tracking strip 100 points high
    // and ending where the hosted toolbar does.
    const ui::Rect band = app_->frameInWindow(controller->toolbarBackgroundView());
    const ui::Rect strip = app_->frameInWindow(controller->toolbarTrackingView());
    EXPECT_NEAR(band.maxY(), 844, 0.5) << c.major;
    EXPECT_NEAR(strip.size.height, 100, 0.5) << c.major;
    EXPECT_NEAR(strip.maxY(), hostedBottom(*controller), 0.5) << c.major;
  }
}

// The limit is 700 at the default text size. A 390 wide phone stays under it and is spanned in
// full; a 1024 wide tablet exceeds it, so the band is 700 wide with its middle at 512.
TEST_F(ToolbarViewControllerTest, TheBandSpansAPhoneIsCentredOnATabletAndWidensWithTheTextSize) {
  auto phone = show(ui::SystemVersion{18});
  EXPECT_NEAR(app_->frameInWindow(phone->toolbarBackgroundView()).size.width, 390, 0.5);

  auto tablet = show(ui::SystemVersion{18}, {.screen = {1024, 1366}, .safeArea = {24, 0, 20, 0},
                                             .traits = ui::TraitCollection::pad()});
  const ui::Rect band = app_->frameInWindow(tablet->toolbarBackgroundView());
  EXPECT_NEAR(band.size.width, 700, 0.5);
  EXPECT_NEAR(band.midX(), 512, 0.5);

  // The traits change on the live window, so the existing constraint has to be updated in place.
  auto larger = ui::TraitCollection::pad();
  larger.preferredContentSizeCategory = ui::ContentSizeCategory::accessibilityMedium;
  app_->window().setWindowTraits(larger);
  app_->advance(0.1);
  EXPECT_NEAR(tablet->toolbarBackgroundWidthConstraint()->constant, ToolbarViewController::scaledMaxWidth(larger), 0.01);
  EXPECT_GT(ToolbarViewController::scaledMaxWidth(larger), 700);
  // The limit has outgrown the screen, which now caps the band at 1024.
  EXPECT_NEAR(app_->frameInWindow(tablet->toolbarBackgroundView()).size.width, 1024, 0.5);
}

TEST_F(ToolbarViewControllerTest, TheBandFollowsTheSelectedConversationThrottled) {
  auto controller = show(ui::SystemVersion{18});
  auto& band = controller->toolbarBackgroundView();
  // The conversation subject replays nothing, so the band stays hidden until the first send.
  EXPECT_EQ(band.alpha(), 0);

  conversations_.send(conversation(true, true));
  app_->advance(0.01);
  EXPECT_EQ(band.alpha(), 1);
  // Lets the 0.2 s throttle run out. Sent sooner, the next conversation could be held back and the
  // check 0.01 s later would still see the old alpha.
  app_->advance(0.3);
  conversations_.send(conversation(false, false));
  app_->advance(0.01);
  EXPECT_EQ(band.alpha(), 0);

  // A burst: only the last reaches the band, within 0.2 s.
  app_->advance(0.3);
  conversations_.send(conversation(true, true));
  conversations_.send(conversation(false, false));
  conversations_.send(conversation(true, true));
  // Longer than the throttle, so the last conversation of the burst has certainly arrived.
  app_->advance(0.25);
  EXPECT_EQ(band.alpha(), 1);
  conversations_.send(conversation(false, false));
  app_->advance(0.25);
  EXPECT_EQ(band.alpha(), 0);

  // The first turn of a new conversation fades the band in late.
  app_->advance(0.3);
  conversations_.send(conversation(true, false));
  app_->advance(0.01);
  // The alpha already reads as its target 0.01 s in, although the fade waits 0.3 s. The timing
  // therefore has to be read from the animator's latest record.
  EXPECT_EQ(band.alpha(), 1);
  ASSERT_TRUE(controller->bandAnimator());
  const auto& fade = controller->bandAnimator()->records().back().parameters;
  EXPECT_DOUBLE_EQ(fade.delay, 0.3);
  EXPECT_DOUBLE_EQ(fade.duration, 0.3);
}

}  // namespace
}  // namespace zorb::input
