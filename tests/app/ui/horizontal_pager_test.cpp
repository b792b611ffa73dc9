/*
 * Checks paging between pages laid side by side, called detents. Plain functions resolve their
 * widths and offsets, read a scroll offset as a position between two of them, and choose where a
 * drag settles. The fixture then puts the main pager in a test app, drives it with drags, raw
 * touches and window resizes, and records what its publishers send. On the 390 wide portrait
 * screen the pages start at 0, 273, 663 and 1053, and many expectations below rest on these
 * offsets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/haptic_impact.h"
#include "app/ui/horizontal_pager_view_controller.h"
#include "app/ui/main_horizontal_pager_view_controller.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::appui {
namespace {

using ID = HorizontalPagerDetentID;
using Position = HorizontalPagerIntermediateDetentID;

HorizontalPagerResolvedDetents phoneLayout() {
  return resolveDetents(mainPagerDetents(/*enableAvatars=*/true), {{0, 0, 390, 844}, {47, 0, 34, 0}});
}

TEST(HorizontalPagerDetentTest, DetentsResolveByWidthIntoOffsets) {
  auto layout = phoneLayout();
  ASSERT_EQ(layout.resolvedDetents.size(), 4u);
  // The sidebar takes 0.7 of the width, 0.7 * 390 = 273, and the other pages take the full 390.
  // Each offset is the sum of the widths before it, as in 273 + 390 = 663.
  static const struct {
    ID id;
    double width, offset;
  } expected[] = {{ID::leftSidebar, 273, 0}, {ID::mainChat, 390, 273}, {ID::lumora, 390, 663}, {ID::companions, 390, 1053}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(layout.resolvedDetents[i].detent.id, expected[i].id);
    EXPECT_DOUBLE_EQ(layout.resolvedDetents[i].resolvedWidth, expected[i].width);
    EXPECT_DOUBLE_EQ(layout.resolvedDetents[i].contentOffset, expected[i].offset);
  }
  EXPECT_EQ(resolveDetents(mainPagerDetents(false), layout.context).resolvedDetents.size(), 3u);

  // A narrower detent listed later moves in front; equal widths keep their order.
  auto narrow = HorizontalPagerDetent::WidthProvider::dynamic([](const auto&) { return 100.0; });
  auto wide = HorizontalPagerDetent::WidthProvider::dynamic([](const auto&) { return 300.0; });
  // The sorted widths are 100, 300 and 300, so the third offset is 100 + 300 = 400. These
  // providers ignore the context, which can therefore be empty.
  auto sorted = resolveDetents({{ID::lumora, wide}, {ID::mainChat, wide}, {ID::leftSidebar, narrow}}, {});
  EXPECT_EQ(sorted.resolvedDetents[0].detent.id, ID::leftSidebar);
  EXPECT_EQ(sorted.resolvedDetents[1].detent.id, ID::lumora);
  EXPECT_EQ(sorted.resolvedDetents[2].contentOffset, 400);

  // Raw values differ from the enumerator names, and the lookup back is case sensitive.
  EXPECT_EQ(rawValue(ID::mainChat), "ASK");
  EXPECT_EQ(horizontalPagerDetentID("COMPANIONS"), ID::companions);
  EXPECT_EQ(horizontalPagerDetentID("ask"), std::nullopt);
}

TEST(HorizontalPagerDetentTest, OffsetsReadAsPositionsBetweenDetents) {
  auto layout = phoneLayout();
  // The last number is the distance between the two detents, and the fraction is the part of it
  // covered: 136.5 / 273 = 0.5. Exactly on a detent the position runs from it to the next with
  // fraction 0, and the last detent is paired with itself at distance 0. Overshoot is given as a
  // positive length, so 1100 reads as 1100 - 1053 = 47 too far right.
  static const struct {
    double offset;
    Position expected;
  } cases[] = {
      {136.5, {Position::IntermediateDetentID{ID::leftSidebar, ID::mainChat, 0.5, 273}}},
      {273, {Position::IntermediateDetentID{ID::mainChat, ID::lumora, 0, 390}}},
      {-20, {Position::TooFarLeft{20}}},
      {1053, {Position::IntermediateDetentID{ID::companions, ID::companions, 0, 0}}},
      {1100, {Position::TooFarRight{47}}},
  };
  for (const auto& c : cases) {
    auto position = intermediateDetent(layout, c.offset);
    ASSERT_TRUE(position) << c.offset;
    EXPECT_EQ(*position, c.expected) << c.offset;
  }
  EXPECT_EQ((Position::IntermediateDetentID{ID::mainChat, ID::lumora, 0.5, 390}.debugDescription()),
            "[mainChat -> 0.5 -> lumora]");
  // With no detents there is no position to name.
  EXPECT_EQ(intermediateDetent({}, 10), std::nullopt);
}

TEST(HorizontalPagerDetentTest, DragsSettleByFlingDirectionAmongNeighbours) {
  auto layout = phoneLayout();
  // With adjacentOnly the candidates are the selected detent and its direct neighbours. A left
  // fling takes the candidate at or before the proposed offset: 100 gives the sidebar at 0, while
  // 300 gives the chat at 273. A right fling beyond the last candidate takes that one. Without
  // velocity the nearest wins, so 600 goes to 663, and 468, which is 195 from both 273 and 663,
  // goes to the earlier.
  static const struct {
    const char* name;
    ID selected;
    bool adjacentOnly;
    double velocity, proposed;
    std::optional<ID> expected;
  } cases[] = {
      {"fling left into the sidebar", ID::mainChat, true, -2, 100, ID::leftSidebar},
      {"fling left short of the chat stays", ID::mainChat, true, -2, 300, ID::mainChat},
      {"fast fling from the sidebar stops at the chat", ID::leftSidebar, true, 8, 1100, ID::mainChat},
      {"without the limit it reaches the end", ID::leftSidebar, false, 8, 1100, ID::companions},
      {"fling right past the last candidate takes the last", ID::mainChat, true, 3, 900, ID::lumora},
      {"release without velocity takes the nearest", ID::mainChat, true, 0, 600, ID::lumora},
      {"exactly half-way the earlier wins", ID::mainChat, true, 0, 468, ID::mainChat},
  };
  for (const auto& c : cases) {
    auto index = detentToSettleOn(layout, c.selected, c.adjacentOnly, c.velocity, c.proposed);
    ASSERT_EQ(index.has_value(), c.expected.has_value()) << c.name;
    if (index) {
      EXPECT_EQ(layout.resolvedDetents[*index].detent.id, *c.expected) << c.name;
    }
  }
  // Settling has no index to give here and does not fall back to the one detent that is laid out.
  auto chatOnly = resolveDetents({mainPagerDetents(false)[1]}, layout.context);
  EXPECT_EQ(detentToSettleOn(chatOnly, ID::lumora, true, 0, 0), std::nullopt);  // selection not laid out
}

// The pager on a phone screen, driven by real drags.
class HorizontalPagerControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook is global and reads swipeHaptics at each call, so a test can switch the setting
    // halfway through.
    HapticImpact::userSettings() = [this](const std::string& key) { return key == "hapticFeedbackSwipe" && swipeHaptics; };
    pager = std::make_shared<MainHorizontalPagerViewController>(manager, /*enableAvatars=*/true);
    // The sinks are attached before the pager becomes the root, so what it sends during its first
    // layout is recorded as well.
    subscriptions.push_back(pager->selectedDetentID.sink([this](ID id) { selected.push_back(id); }));
    subscriptions.push_back(pager->swipedToDetentID.sink([this](ID id) { swiped.push_back(id); }));
    subscriptions.push_back(pager->selectedIntermediateDetentID.sink([this](const auto& p) {
      if (p) positions.push_back(*p);
    }));
    app.setRoot(pager);
  }
  // The hook captures the fixture and would outlive it; clearing it keeps later tests from calling
  // into a destroyed object.
  void TearDown() override { HapticImpact::userSettings() = nullptr; }

  double offset() { return pager->scrollView().contentOffset().x; }
  // A horizontal swipe across the middle of the screen; negative dx moves
  // the finger left, towards later pages.
  void swipe(double dx, double seconds = 0.15, ui::Point from = {195, 420}) {
    // The two seconds after the drag let the glide come to rest, so callers can compare offsets
    // exactly.
    app.drag(from, {dx, 0}, seconds);
    app.advance(2);
  }

  ui::TestApp app;
  std::shared_ptr<HorizontalPagerManager> manager = std::make_shared<HorizontalPagerManager>();
  std::shared_ptr<MainHorizontalPagerViewController> pager;
  bool swipeHaptics = true;
  std::vector<ID> selected;
  std::vector<ID> swiped;
  std::vector<Position> positions;
  // Members are destroyed in reverse order, so the subscriptions go before the vectors their sinks
  // append to.
  std::vector<runtime::Cancellable> subscriptions;
};

TEST_F(HorizontalPagerControllerTest, AppearsOnTheChatWithTheWholeRowScrollable) {
  EXPECT_DOUBLE_EQ(offset(), 273);
  // The sidebar and three full pages: 273 + 3 * 390 = 1443.
  EXPECT_DOUBLE_EQ(pager->contentViewWidth(), 1443);
  EXPECT_EQ(pager->scrollView().contentSize(), (ui::Size{1443, 844}));
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back(), (Position{Position::IntermediateDetentID{ID::mainChat, ID::lumora, 0, 390}}));
}

TEST_F(HorizontalPagerControllerTest, SwipesPageOneDetentAtATimeWithTheSwipeHaptic) {
  swipe(-300);  // a quick fling towards the feed
  EXPECT_DOUBLE_EQ(offset(), 663);
  EXPECT_EQ(pager->selectedDetentID.value(), ID::lumora);
  EXPECT_EQ(swiped, std::vector<ID>{ID::lumora});
  EXPECT_EQ(app.window().system().haptics, std::vector<ui::HapticKind>{ui::HapticKind::impactSoft});
  // Positions must also be published on the way. The 0.2 to 0.8 window leaves out those sent close
  // to the ends of the move.
  bool passedBetween = false;
  for (const auto& p : positions) {
    if (auto* i = std::get_if<Position::IntermediateDetentID>(&p.value)) {
      passedBetween |= i->from == ID::mainChat && i->percent > 0.2 && i->percent < 0.8;
    }
  }
  EXPECT_TRUE(passedBetween);

  swipe(380, 0.1);  // a long fast fling back passes only one detent
  EXPECT_DOUBLE_EQ(offset(), 273);
  EXPECT_EQ(pager->selectedDetentID.value(), ID::mainChat);

  swipeHaptics = false;
  swipe(250);  // into the sidebar, no haptic now
  EXPECT_DOUBLE_EQ(offset(), 0);
  // The second haptic came from the swipe back to the chat; the swipe into the sidebar added none.
  EXPECT_EQ(app.window().system().haptics.size(), 2u);
}

TEST_F(HorizontalPagerControllerTest, SettlingOnTheSelectedDetentSendsAgainWithoutHaptic) {
  // A short drag, held still before the finger lifts: no velocity.
  ui::Window& w = app.window();
  w.touchDown(1, {195, 420});
  // Ten steps of 3 points move the content to about 303, just 30 from the chat and 360 from the
  // next page.
  for (int i = 1; i <= 10; ++i) {
    app.advance(1.0 / 60);
    w.touchMove(1, {195.0 - 3 * i, 420});
  }
  // The pause and the repeated point let the velocity fall to zero. Lifting straight after the
  // moves could count as a fling and turn the page.
  app.advance(0.2);
  w.touchMove(1, {165, 420});
  w.touchUp(1, {165, 420});
  app.advance(2);
  EXPECT_DOUBLE_EQ(offset(), 273);
  // Landing on the page that was already selected is still reported as a swipe.
  EXPECT_EQ(swiped, std::vector<ID>{ID::mainChat});
  EXPECT_EQ(selected.back(), ID::mainChat);
  EXPECT_TRUE(app.window().system().haptics.empty());
}

TEST_F(HorizontalPagerControllerTest, PansThatMustNotPageDoNotMoveIt) {
  swipe(0, 0.15);
  app.drag({195, 420}, {20, 300}, 0.2);  // vertical-dominant
  app.advance(1);
  EXPECT_DOUBLE_EQ(offset(), 273);

  // The swipe starts at (200, 730), inside this rectangle, and the same movement turns the page
  // when it starts in the middle of the screen.
  manager->voiceSwitcherFrame = ui::Rect{100, 700, 200, 60};
  swipe(-300, 0.15, {200, 730});
  EXPECT_DOUBLE_EQ(offset(), 273);
  // Each obstacle is removed before the next check, so that one alone can explain why the pager
  // stays put.
  manager->voiceSwitcherFrame.reset();

  manager->isScrollDisabled = true;
  swipe(-300);
  EXPECT_DOUBLE_EQ(offset(), 273);
  manager->isScrollDisabled = false;

  EXPECT_TRUE(swiped.empty());

  // From the sidebar, a still touch begins only right of the sidebar's edge.
  pager->scrollToDetent(ID::leftSidebar);
  // The sidebar covers x 0 to 273, so 100 lies on it and 300 lies on the strip of chat beside it.
  for (double x : {100.0, 300.0}) {
    auto still = std::make_shared<ui::PanGestureRecognizer>();
    ui::Touch touch;
    touch.window = &app.window();
    touch.locationInWindow = {x, 400};
    // The recognizer is fed a touch by hand and has no movement yet, so the answer depends on
    // where the touch began.
    still->touchesBegan({&touch});
    EXPECT_EQ(pager->scrollView().gestureRecognizerShouldBegin(*still), x > 273) << x;
  }
}

TEST_F(HorizontalPagerControllerTest, AnimatedPageChangesSpringThereAndRetargetWithoutANewLink) {
  int finished = 0;
  double restedAt = -1;
  // Keeps the offset seen inside the callback, to show below that the pager was already at its
  // final place when it was told.
  pager->setAnimationFinished([&] {
    ++finished;
    restedAt = offset();
  });
  manager->triggeringSidebarProgrammatically = true;
  pager->animateToDetent(ID::companions, 410);
  app.advance(0.05);
  // The link is kept to compare after the second call, which must steer the running animation
  // rather than start another.
  auto link = pager->animator()->displayLink();
  ASSERT_NE(link, nullptr);
  EXPECT_GT(offset(), 273);
  pager->animateToDetent(ID::lumora, 100);  // retargets the running spring
  EXPECT_EQ(pager->animator()->displayLink(), link);
  app.advance(3);
  EXPECT_NEAR(offset(), 663, 0.5);
  EXPECT_EQ(finished, 1);  // once, at rest on the new target
  EXPECT_DOUBLE_EQ(restedAt, offset());
  EXPECT_TRUE(manager->triggeringSidebarProgrammatically);  // only a drag or a deceleration clears it
  swipe(-300);
  EXPECT_FALSE(manager->triggeringSidebarProgrammatically);
}

// A rotation while the pager glides after a fling, or springs to a page,
// ends the move on the page it was going to, at that page's offset in the
// new layout: not at the old layout's offset, which lies between pages
// there. The glide's end and the spring's are told as at any other end.
TEST_F(HorizontalPagerControllerTest, ARotationDuringAGlideOrASpringEndsOnItsPageOfTheNewLayout) {
  std::vector<bool> decelerating;
  subscriptions.push_back(pager->isDecelerating.sink([&](bool d) { decelerating.push_back(d); }));
  int finished = 0;
  pager->setAnimationFinished([&] { ++finished; });
  ui::Window& w = app.window();
  w.touchDown(1, {195, 420});
  // Steps of 20 points per frame make this a fast fling, so the pager is still gliding 0.05
  // seconds after the lift.
  for (int i = 1; i <= 10; ++i) {
    app.advance(1.0 / 60);
    w.touchMove(1, {195.0 - 20 * i, 420});
  }
  w.touchUp(1, {-5, 420});
  app.advance(0.05);
  ASSERT_TRUE(pager->scrollView().isDecelerating());
  // The selection names the destination as soon as the glide starts, which gives the rotation a
  // page to end on.
  EXPECT_EQ(pager->selectedDetentID.value(), ID::lumora);
  w.setFrame({0, 0, 844, 390});
  app.layout();
  app.advance(2);
  // The wide sidebar is 590.8 and the chat 844, so this page starts at 1434.8. The old offset of
  // 663 would lie between the chat and this page.
  EXPECT_DOUBLE_EQ(offset(), 0.7 * 844 + 844) << "the image page of the wide layout";
  EXPECT_FALSE(pager->scrollView().isDecelerating());
  ASSERT_FALSE(decelerating.empty());
  EXPECT_FALSE(decelerating.back());

  pager->selectedDetentID.send(ID::leftSidebar);
  pager->animateToDetent(ID::leftSidebar, 410);
  app.advance(0.05);
  // Makes sure the spring is still under way, or the rotation would not interrupt a move.
  ASSERT_GT(offset(), 0);
  w.setFrame({0, 0, 390, 844});
  app.layout();
  app.advance(2);
  EXPECT_DOUBLE_EQ(offset(), 0);
  EXPECT_EQ(finished, 1) << "the spring's move ended";
}

TEST_F(HorizontalPagerControllerTest, RotationKeepsTheSelectedDetentWithoutPublishingScrolls) {
  // Drops what was sent while the pager appeared, so that what is left comes from the rotation.
  positions.clear();
  std::vector<HorizontalPagerResolvedDetents> layouts;
  subscriptions.push_back(pager->resolvedDetentsCalculated.sink([&](const auto& r) { layouts.push_back(r); }));
  app.window().setFrame({0, 0, 844, 390});
  app.layout();
  // One resize leads to one published layout, not one for each step of the layout pass.
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_DOUBLE_EQ(layouts[0].resolvedDetents[0].resolvedWidth, 0.7 * 844);
  EXPECT_DOUBLE_EQ(offset(), 0.7 * 844);
  ASSERT_FALSE(positions.empty());
  for (const auto& p : positions) {  // only the resting place, none on the way
    // The last number has grown with the page: the chat and the next page are now 844 apart.
    EXPECT_EQ(p, (Position{Position::IntermediateDetentID{ID::mainChat, ID::lumora, 0, 844}})) << p;
  }
}

}  // namespace
}  // namespace zorb::appui
