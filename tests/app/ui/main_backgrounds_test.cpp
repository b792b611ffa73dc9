#include <gtest/gtest.h>

#include <chrono>

#include "app/ui/main_animated_gradient_background.h"
#include "app/ui/main_background_view.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

TEST(MainAnimatedGradientBackgroundTest, CirclesCycleThereAndBackAfterTheirDelays) {
  static const struct {
    int circle;
    double speed, elapsed;
    GradientCircleState expected;
  } cases[] = {
      {1, 5, 0.6, {50, 0}},     // still waiting 0.6 s
      {1, 5, 1.35, {0, 0.5}},   // half way out of a 1.5 s run
      {1, 5, 2.1, {-50, 1}},    // at the end of the first run
      {1, 5, 2.85, {0, 0.5}},   // half way back
      {1, 10, 0.3, {50, 0}},    // speed 10 halves the delay...
      {1, 10, 1.05, {-50, 1}},  // ...and the run
      {2, 5, 1.0, {0, 0.5}},    // 0.5 s after 0.5 s: half of 1 s
      {3, 5, 1.0, {0, 0.5}},    // no delay, half of 2 s
      {3, 5, 4.0, {100, 0}},    // out and back: where it began
  };
  for (const auto& c : cases) {
    GradientCircleState s = gradientCircleState(c.circle, c.elapsed, c.speed);
    EXPECT_NEAR(s.offsetX, c.expected.offsetX, 1e-9) << c.circle << " @" << c.elapsed;
    EXPECT_NEAR(s.opacity, c.expected.opacity, 1e-9) << c.circle << " @" << c.elapsed;
  }
}

TEST(MainAnimatedGradientBackgroundTest, CirclesHangFromTheTopCentreAndCornersAndMoveOverTime) {
  ui::TestApp app;
  app.setRoot(MainAnimatedGradientBackground({}));
  app.advance(0.01);
  auto centreX = [&](const char* id) {
    ui::Rect f = app.frameInWindow(*app.find(ui::byId(id)));
    return std::pair<double, double>{f.midX(), f.minY()};
  };
  EXPECT_EQ(centreX("circle1"), (std::pair<double, double>{195, 0}));
  EXPECT_EQ(centreX("circle2"), (std::pair<double, double>{0, 0}));
  EXPECT_EQ(centreX("circle3"), (std::pair<double, double>{390, 0}));
  EXPECT_EQ(app.frameInWindow(*app.find(ui::byId("circle1"))).width(), 200);

  app.advance(1.0);  // circle 3 half way out: its content drifts 100 points left of where it began
  const ui::View* circle3 = app.find(ui::byId("circle3"));
  const ui::View* drifting = circle3->subviews().front().get();
  EXPECT_NEAR(drifting->frame().minX(), 0, 2);

  ui::TestApp unsized;
  unsized.setRoot(MainAnimatedGradientBackground({.size = std::nullopt}));
  unsized.advance(0.01);
  EXPECT_EQ(unsized.frameInWindow(*unsized.find(ui::byId("circle1"))).width(), 390);  // takes what it is offered
}

// The background with the main screen's managers as plain subjects.
class MainBackgroundViewTest : public ::testing::Test {
 protected:
  void show(ui::UserInterfaceStyle style, ui::Size screen = {390, 844}) {
    ui::TraitCollection traits;
    traits.userInterfaceStyle = style;
    app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.screen = screen, .traits = traits, .loop = &loop});
    host = &app->setRoot(MainBackgroundView({conversation, sidebar, allowPageAnimation, passedThreshold, pageCurl}, loop));
    app->advance(0.3);
  }
  double alphaOf(const char* id) {
    const ui::View* v = app->find(ui::byId(id));
    double a = 1;
    for (; v; v = v->superview()) a *= v->alpha();
    return a;
  }
  static models::Conversation conversationWith(int messages) {
    models::Conversation c({}, {}, models::Date::fromReferenceSeconds(0));
    for (int i = 0; i < messages; ++i) {
      models::Message m;
      m.localID = "m" + std::to_string(i);
      c.messages.push_back(m);
    }
    return c;
  }
  const ui::View* base() {
    return app->find([](const ui::View& v) { return v.className() == "Color" && v.backgroundColor().has_value(); });
  }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  runtime::PassthroughSubject<models::Conversation> conversation;
  runtime::CurrentValueSubject<SidebarLayout> sidebar{SidebarLayout::none};
  runtime::CurrentValueSubject<bool> allowPageAnimation{false};
  runtime::CurrentValueSubject<bool> passedThreshold{false};
  runtime::CurrentValueSubject<double> pageCurl{0};
  std::unique_ptr<ui::TestApp> app;
  ui::HostingController* host = nullptr;
};

TEST_F(MainBackgroundViewTest, DarkGlowShowsForAnEmptyConversationAndFadesWithASpring) {
  show(ui::UserInterfaceStyle::dark);
  EXPECT_DOUBLE_EQ(alphaOf("glow"), 0.3);  // fully weighted before any selection
  conversation.send(conversationWith(2));
  app->advance(0.3);  // after the 0.2 s throttle
  EXPECT_DOUBLE_EQ(alphaOf("glow"), 0);
  const auto& records = host->hostingView().animator()->records();
  ASSERT_FALSE(records.empty());
  const std::size_t count = records.size();
  conversation.send(conversationWith(3));  // still not empty: nothing to do
  app->advance(0.3);
  EXPECT_EQ(records.size(), count);
  conversation.send(conversationWith(0));
  app->advance(0.3);
  EXPECT_DOUBLE_EQ(alphaOf("glow"), 0.3);

  show(ui::UserInterfaceStyle::light);
  EXPECT_EQ(app->find(ui::byId("glow")), nullptr);
}

// The glow's circle is offered the whole screen with its centre on the
// middle of the bottom edge, so its diameter is the screen's smaller side:
// on a tablet it rises some 500 points into a new conversation, on a phone
// under 200.
TEST_F(MainBackgroundViewTest, TheGlowIsOfferedTheScreenAndCentredOnTheBottomEdge) {
  for (const ui::Size screen : {ui::Size{390, 844}, ui::Size{1024, 1366}, ui::Size{1366, 1024}}) {
    show(ui::UserInterfaceStyle::dark, screen);
    const ui::View* glow = app->find(ui::byId("glow"));
    ASSERT_NE(glow, nullptr);
    const ui::Rect f = app->frameInWindow(*glow);
    EXPECT_NEAR(f.width(), screen.width, 0.5) << screen.width;
    EXPECT_NEAR(f.height(), screen.height, 0.5) << screen.width;
    EXPECT_NEAR(f.midX(), screen.width / 2, 0.5) << screen.width;
    EXPECT_NEAR(f.midY(), screen.height, 0.5) << screen.width;
  }
}

TEST_F(MainBackgroundViewTest, ImageAndCompanionPagesForceADarkBaseButTheGlowKeepsTheOwnAppearance) {
  show(ui::UserInterfaceStyle::light);
  ASSERT_NE(base(), nullptr);
  EXPECT_EQ(base()->traitCollection().userInterfaceStyle, ui::UserInterfaceStyle::light);
  sidebar.send(SidebarLayout::lumora);
  app->advance(0.1);
  EXPECT_EQ(base()->traitCollection().userInterfaceStyle, ui::UserInterfaceStyle::dark);
  EXPECT_EQ(app->find(ui::byId("glow")), nullptr);
  sidebar.send(SidebarLayout::left);
  app->advance(0.1);
  EXPECT_EQ(base()->traitCollection().userInterfaceStyle, ui::UserInterfaceStyle::light);
}

TEST_F(MainBackgroundViewTest, PageCurlShadingFollowsTheDragAndSweepsPastTheThreshold) {
  show(ui::UserInterfaceStyle::light);
  EXPECT_EQ(app->find(ui::byId("pageCurl")), nullptr);
  allowPageAnimation.send(true);
  pageCurl.send(0.5);
  app->advance(0.1);
  ASSERT_NE(app->find(ui::byId("pageCurl")), nullptr);
  EXPECT_NEAR(alphaOf("tint"), 0.025, 1e-9);
  EXPECT_EQ(app->find(ui::byId("sweep")), nullptr);
  passedThreshold.send(true);
  app->advance(0.1);
  const ui::View* masked = app->find([](const ui::View& v) { return v.layer().mask != nullptr; });
  ASSERT_NE(masked, nullptr);
  const ui::View* sweep = app->find(ui::byId("sweep"), masked->layer().mask.get());
  ASSERT_NE(sweep, nullptr);
  EXPECT_EQ(sweep->frame().minX(), -195);  // reaches half a width past the leading edge
  EXPECT_EQ(sweep->frame().width(), 585);

  const std::size_t count = host->hostingView().animator()->records().size();
  pageCurl.send(0.6);  // following the drag: no animation
  app->advance(0.1);
  EXPECT_EQ(host->hostingView().animator()->records().size(), count);
  pageCurl.send(0);  // released: animated away
  app->advance(0.1);
  EXPECT_GT(host->hostingView().animator()->records().size(), count);
  EXPECT_DOUBLE_EQ(alphaOf("tint"), 0);
}

}  // namespace
}  // namespace zorb::appui
