// The glass tabs: the segment list, positions and the pill over measured
// frames, following outside positions, commits and their rounding, the two
// cool-downs, and taps, presses and slides together, on virtual time; then
// the bar drawing them only from system 26 with the gate on.
#include "app/shell/navigation/glass_navigation_segments.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/shell/main/main_screen_fixture.h"
#include "app/shell/navigation/navigation_bar_view_controller.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::shell::navigation {
namespace {

using namespace std::chrono_literals;

class GlassSegmentsTest : public ::testing::Test {
 protected:
  GlassSegmentsTest() : loop(clock), model(loop, [this](double v) { written.push_back(v); }, [this] { ++changes; }) {
    std::vector<GlassNavigationSegment> segments = glassNavigationSegments(
        {.enableAvatars = true, .lumoraBadge = true, .lumoraTapped = [this] { ++lumoraTaps; }});
    model.setSegments(segments);
    // Tabs 60, 80 and 100 wide with 10-point gaps.
    model.setSegmentFrame("ask", {0, 0, 60, 40});
    model.setSegmentFrame("lumora", {70, 0, 80, 40});
    model.setSegmentFrame("companions", {160, 0, 100, 40});
  }
  runtime::VirtualClock clock;
  runtime::MainLoop loop;
  std::vector<double> written;
  int changes = 0;
  int lumoraTaps = 0;
  GlassSegmentsModel model;
};

TEST(GlassSegmentListTest, AskLumoraAndCompanionsWhenEnabled) {
  auto two = glassNavigationSegments({.enableAvatars = false});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].id, "ask");
  EXPECT_EQ(two[1].id, "lumora");
  auto three = glassNavigationSegments({.enableAvatars = true, .companionsBadge = true, .companionsTitle = "Mirel"});
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[2].title, "Mirel");
  EXPECT_TRUE(three[2].showsBadge);
  // Equality leaves the action out.
  auto a = three[0], b = three[0];
  b.action = [] {};
  EXPECT_EQ(a, b);
  EXPECT_DOUBLE_EQ(segmentPosition(0.4), -0.6) << "the sidebar partly open";
  EXPECT_DOUBLE_EQ(pageForSegmentPosition(0), 1) << "Ask";
}

TEST_F(GlassSegmentsTest, PositionsAndThePillOverTheMeasuredFrames) {
  const struct {
    double x, position;
  } positions[] = {{-30, -0.5}, {0, 0}, {30, 0.5}, {65, 1 + 5.0 / 60}, {110, 1.5}, {260, 3}, {310, 3.5}};
  for (const auto& c : positions) EXPECT_DOUBLE_EQ(model.fractionalIndex(c.x), c.position) << c.x;

  EXPECT_EQ(model.indicatorFrame(1), (ui::Rect{70, 0, 80, 40}));
  EXPECT_EQ(model.indicatorFrame(1.5), (ui::Rect{115, 0, 90, 40})) << "between tabs 1 and 2, width interpolated";
  const ui::Rect left = model.indicatorFrame(-0.6);
  EXPECT_NEAR(left.minX(), -4 * std::pow(0.6, 0.55), 1e-9);
  EXPECT_EQ(left.width(), 60) << "the end tab's size";
  EXPECT_NEAR(model.indicatorFrame(2.5).minX(), 160 + 4 * std::pow(0.5, 0.55), 1e-9);

  model.externalChanged(1.5);
  EXPECT_TRUE(model.isSelected(1));
  EXPECT_TRUE(model.isSelected(2)) << "both within half a tab";
  model.externalChanged(-0.6);
  EXPECT_TRUE(model.isSelected(0));
}

TEST_F(GlassSegmentsTest, JumpsGlideAndSmallStepsFollowAtOnce) {
  model.externalChanged(0.2);
  EXPECT_FALSE(model.lastIndicatorAnimation()) << "0.2 is applied at once";
  model.externalChanged(1.2);
  ASSERT_TRUE(model.lastIndicatorAnimation());
  EXPECT_EQ(*model.lastIndicatorAnimation(), ui::Animation::spring(0.2, 0.7));
  EXPECT_DOUBLE_EQ(model.internalSelectedIndex(), 1.2);
}

TEST_F(GlassSegmentsTest, ATapSelectsAtOnceAndHoldsOutsidePositionsForHalfASecond) {
  model.tap(1);
  EXPECT_EQ(written, std::vector<double>{1});
  EXPECT_EQ(lumoraTaps, 1);
  EXPECT_EQ(*model.lastIndicatorAnimation(), ui::Animation::spring(0.3, 0.7));
  model.externalChanged(0.4);
  model.externalChanged(0.9);
  EXPECT_DOUBLE_EQ(model.internalSelectedIndex(), 1) << "held back";
  loop.advance(400ms);
  model.tap(2);  // restarts the count
  loop.advance(400ms);
  EXPECT_TRUE(model.isExternalCoolingDown());
  model.externalChanged(1.7);
  loop.advance(150ms);
  EXPECT_FALSE(model.isExternalCoolingDown());
  EXPECT_DOUBLE_EQ(model.internalSelectedIndex(), 1.7) << "the latest held position, after the cool-down";
}

TEST_F(GlassSegmentsTest, CommitsRoundHalvesAwayFromZeroAndIgnoreTapsInTheSameTurn) {
  const struct {
    double value, selected;
  } cases[] = {{1.5, 2}, {-0.7, 0}, {0.49, 0}, {7, 2}};
  for (const auto& c : cases) {
    written.clear();
    model.commitSelection(c.value);
    EXPECT_EQ(written, std::vector<double>{c.selected}) << c.value;
    model.tap(0);
    EXPECT_EQ(written.size(), 1u) << "a tap in the same turn as a commit does nothing";
    loop.runUntilIdle();
    EXPECT_FALSE(model.isInternalCoolingDown());
  }
  EXPECT_EQ(lumoraTaps, 0) << "a commit never runs an action";
}

TEST_F(GlassSegmentsTest, ATouchDownJumpsThePillAndLiftingCommitsIt) {
  model.externalChanged(0);
  model.pressChanged(200);
  EXPECT_TRUE(model.isPressing());
  EXPECT_DOUBLE_EQ(model.internalSelectedIndex(), 2);
  EXPECT_EQ(*model.lastIndicatorAnimation(), ui::Animation::spring(0.27, 0.7));
  model.pressChanged(20);
  EXPECT_DOUBLE_EQ(model.internalSelectedIndex(), 2) << "later changes of one press do nothing";
  model.externalChanged(0.5);
  EXPECT_EQ(model.lastIgnoredExternalIndex(), 0.5) << "remembered while pressing";
  model.pressEnded();
  EXPECT_EQ(written, std::vector<double>{2});
  EXPECT_FALSE(model.lastIgnoredExternalIndex());
}

TEST_F(GlassSegmentsTest, ASlideKeepsThePickUpOffsetAndCommitsOnceWhateverEndsFirst) {
  model.externalChanged(0);
  model.pressChanged(30);  // touch down in the middle of Ask
  model.dragChanged(36);   // past 5 points: the slide begins at 0.6
  EXPECT_TRUE(model.isDragging());
  model.dragChanged(110);  // 1.5 under the finger, less the 0.6 offset
  EXPECT_DOUBLE_EQ(model.internalSelectedIndex(), 1.5 - 0.6);
  model.dragEnded(140);    // 1 + 70/80 = 1.875, less 0.6: 1.275 -> 1
  model.dragStopped();
  model.pressEnded();
  EXPECT_EQ(written, std::vector<double>{1}) << "one commit";

  // A slide the system cancels commits where the pill is.
  loop.runUntilIdle();
  written.clear();
  model.pressChanged(170);
  model.dragChanged(176);
  model.dragChanged(250);
  model.dragStopped();
  EXPECT_EQ(written.size(), 1u);
}

class GlassBarTest : public testing::MainScreenFixture {
 protected:
  std::shared_ptr<NavigationBarViewController> make(bool gate, std::optional<ui::SystemVersion> version,
                                                    bool lumoraBadgeHidden = false) {
    model = makeModel();
    NavigationBarDependencies d;
    d.mainViewModel = model;
    d.navigationBarViewModel = barModel;
    d.credentials = &credentials;
    d.checkGate = [gate, lumoraBadgeHidden](const std::string& g) {
      return (gate && g == "ios_26_glass_navigation_bar_enabled") ||
             (lumoraBadgeHidden && g == "ios_navigation_lumora_badge_hidden");
    };
    d.systemVersion = version;
    return NavigationBarViewController::create(std::move(d));
  }
  bool drawsGlass(const std::shared_ptr<NavigationBarViewController>& bar) {
    ui::TestApp app;
    app.setRoot(bar);
    app.advance(0.3);
    return app.find(ui::byId("glassNavigationSegments")) != nullptr;
  }
  std::shared_ptr<MainViewModel> model;
  std::shared_ptr<chat::NavigationBarViewModel> barModel = std::make_shared<chat::NavigationBarViewModel>();
  runtime::CurrentValueSubject<std::optional<session::Credentials>> credentials{session::Credentials::authed({})};
};

TEST_F(GlassBarTest, GlassTabsOnlyFromSystem26WithTheGate) {
  EXPECT_TRUE(drawsGlass(make(true, ui::SystemVersion{26, 0})));
  EXPECT_FALSE(drawsGlass(make(false, ui::SystemVersion{26, 0})));
  EXPECT_FALSE(drawsGlass(make(true, ui::SystemVersion{18, 4})));
}

// With the Lumora dot hidden (and the companions' not due) no tab shows
// its promotion dot: the tabs ask for no frame at rest.
TEST_F(GlassBarTest, TabsShowingNoDotAskForNoFramesAtRest) {
  auto bar = make(true, ui::SystemVersion{26, 0}, true);
  ui::TestApp app;
  app.setRoot(bar);
  app.advance(1);
  ASSERT_NE(app.find(ui::byId("glassNavigationSegments")), nullptr);
  const std::uint64_t settled = app.clock().timersRun();
  app.advance(1);
  EXPECT_EQ(app.clock().timersRun(), settled);
}

TEST_F(GlassBarTest, ThePagerPositionReachesTheGlassTabsShiftedByOne) {
  auto bar = make(true, ui::SystemVersion{26, 0});
  model->sidebarsManager()->rightbarShownPercent.send(1);  // Lumora
  EXPECT_DOUBLE_EQ(bar->glassSegments().internalSelectedIndex(), 1);
  std::vector<appui::SidebarLayout> asked;
  auto sub = model->sidebarsManager()->triggerDetentShown.sink([&](appui::SidebarLayout l) { asked.push_back(l); });
  loop.advance(1s);
  bar->glassSegments().tap(0);
  EXPECT_EQ(asked, std::vector{appui::SidebarLayout::none}) << "the first tab is the chat page";
}

}  // namespace
}  // namespace zorb::shell::navigation
