#include "platform/ui/views/scroll_view.h"

#include <gtest/gtest.h>

#include "platform/ui/views/text_field.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

struct Recorder : ScrollViewDelegate {
  std::vector<std::string> calls;
  std::optional<Point> forcedTarget;
  Point lastVelocity;
  View* zoomView = nullptr;
  void scrollViewDidChangeAdjustedContentInset(ScrollView&) override { calls.push_back("insets"); }
  void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
  void scrollViewWillEndDragging(ScrollView&, Point v, Point& target) override {
    calls.push_back("willEndDragging");
    lastVelocity = v;
    if (forcedTarget) target = *forcedTarget;
  }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    calls.push_back(decelerate ? "didEndDragging+decelerate" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("didEndAnimation"); }
  View* viewForZooming(ScrollView&) override { return zoomView; }
};

class ScrollViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
    scroll = std::make_shared<ScrollView>(Rect{0, 0, 390, 844});
    delegate = std::make_shared<Recorder>();
    scroll->delegate = delegate;
    window->addSubview(scroll);
    scroll->setContentSize({390, 3000});
    window->layoutIfNeeded();
  }
  // Drags a finger from `from` by `by` in `steps` frames of 1/60 s.
  void drag(Point from, Point by, int steps = 10) {
    window->touchDown(1, from);
    for (int i = 1; i <= steps; ++i) {
      clock.advance(1.0 / 60);
      window->touchMove(1, {from.x + by.x * i / steps, from.y + by.y * i / steps});
    }
    window->touchUp(1, {from.x + by.x, from.y + by.y});
  }
  ManualTimeline clock;
  std::shared_ptr<Window> window;
  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<Recorder> delegate;
};

TEST_F(ScrollViewTest, AdjustedInsetAddsSafeAreaByBehaviour) {
  scroll->setContentInset({10, 0, 20, 0});
  EXPECT_EQ(scroll->adjustedContentInset(), (EdgeInsets{57, 0, 54, 0}));
  EXPECT_EQ(scroll->minimumContentOffset(), (Point{0, -57}));
  EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 3000 + 54 - 844}));
  scroll->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::never);
  EXPECT_EQ(scroll->adjustedContentInset(), (EdgeInsets{10, 0, 20, 0}));
  // Scrollable axes: short content is not vertically scrollable.
  scroll->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::scrollableAxes);
  scroll->setContentSize({390, 500});
  EXPECT_EQ(scroll->adjustedContentInset(), (EdgeInsets{10, 0, 20, 0}));
  scroll->alwaysBounceVertical = true;
  scroll->setContentSize({390, 501});
  EXPECT_EQ(scroll->adjustedContentInset(), (EdgeInsets{57, 0, 54, 0}));
  EXPECT_GE(std::count(delegate->calls.begin(), delegate->calls.end(), "insets"), 3);
}

TEST_F(ScrollViewTest, DragMovesOffsetThenDeceleratesToTheDelegatesTarget) {
  scroll->setContentOffset({0, 0});
  drag({200, 600}, {0, -200});
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_TRUE(scroll->isDecelerating());
  EXPECT_GT(delegate->lastVelocity.y, 0);  // content moves up: positive, points per ms
  EXPECT_GE(scroll->contentOffset().y, 190);
  clock.advance(5);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");
  EXPECT_GT(scroll->contentOffset().y, 200);
  EXPECT_LE(scroll->contentOffset().y, scroll->maximumContentOffset().y);

  delegate->calls.clear();
  delegate->forcedTarget = Point{0, 1000};
  drag({200, 600}, {0, -100});
  clock.advance(5);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 1000}));
  EXPECT_EQ(delegate->calls,
            (std::vector<std::string>{"willBeginDragging", "willEndDragging",
                                      "didEndDragging+decelerate", "willBeginDecelerating",
                                      "didEndDecelerating"}));
}

// A delegate that holds the offset back while the view glides (content that
// shrank under the glide's target, kept in place) ends the glide where it
// holds it, instead of gliding toward a target it never reaches: far from
// the target, and a few points short of it, where the glide's steps are
// smaller than half a point.
TEST_F(ScrollViewTest, AGlideWhoseOffsetIsHeldBackEndsWhereItIsHeld) {
  struct Holding : Recorder {
    double limit = 0;
    void scrollViewDidScroll(ScrollView& s) override {
      if (s.contentOffset().y > limit) s.setContentOffset({s.contentOffset().x, limit});
    }
  };
  for (const double limit : {400.0, 990.0}) {
    SCOPED_TRACE(limit);
    auto holding = std::make_shared<Holding>();
    holding->forcedTarget = Point{0, 1000};
    holding->limit = limit;
    scroll->delegate = holding;
    scroll->setContentOffset({0, 0});
    drag({200, 600}, {0, -100});
    ASSERT_TRUE(scroll->isDecelerating());
    const std::uint64_t before = clock.timersRun();
    clock.advance(5);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(scroll->contentOffset(), (Point{0, limit}));
    EXPECT_EQ(holding->calls.back(), "didEndDecelerating");
    EXPECT_LT(clock.timersRun() - before, 200u) << "the glide stopped asking for frames";
  }
}

// An offset moved while the view glides, between its frames (rows loaded
// above, kept in place by moving the offset by their height), ends the
// glide where it was put instead of gliding on toward the old target.
TEST_F(ScrollViewTest, AGlideWhoseOffsetIsMovedBetweenFramesEndsWhereItWasPut) {
  scroll->setContentOffset({0, 1000});
  delegate->forcedTarget = Point{0, 200};
  drag({200, 300}, {0, 100});
  ASSERT_TRUE(scroll->isDecelerating());
  clock.advance(0.1);
  const double kept = scroll->contentOffset().y + 1500;
  scroll->setContentSize({390, 4500});
  scroll->setContentOffset({0, kept});
  clock.advance(5);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(scroll->contentOffset(), (Point{0, kept}));
  EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");
}

// A fling's glide slows down and ends on its target once it reaches a
// crawl, rather than creeping on at a fraction of a pixel a frame: 800
// points come to rest in under two and a half seconds, each frame closer.
TEST_F(ScrollViewTest, AGlideEndsOnItsTargetOnceItSlowsToACrawl) {
  scroll->setContentOffset({0, 0});
  delegate->forcedTarget = Point{0, 1000};
  drag({200, 600}, {0, -200});
  ASSERT_TRUE(scroll->isDecelerating());
  double last = scroll->contentOffset().y;
  double seconds = 0;
  while (scroll->isDecelerating() && seconds < 10) {
    clock.advance(1.0 / 60);
    seconds += 1.0 / 60;
    EXPECT_GT(scroll->contentOffset().y, last) << "at " << seconds << " s";
    last = scroll->contentOffset().y;
  }
  EXPECT_LT(seconds, 2.5);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 1000}));
  EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");
}

// A row that scrolls sideways inside the vertical list: a drag mostly up
// or down over the row scrolls the list, a sideways one the row, a row
// that also scrolls vertically keeps every drag that starts on it, and one
// whose content fits (a short formula) leaves every drag to the list.
TEST_F(ScrollViewTest, ASidewaysRowLeavesUpAndDownDragsToTheListAroundIt) {
  auto row = std::make_shared<ScrollView>(Rect{0, 400, 390, 100});
  scroll->addSubview(row);
  row->setContentSize({1200, 100});
  window->layoutIfNeeded();
  scroll->setContentOffset({0, 0});
  drag({200, 450}, {20, -200});
  clock.advance(5);
  EXPECT_GE(scroll->contentOffset().y, 190) << "the list scrolled";
  EXPECT_EQ(row->contentOffset().x, 0) << "the row stayed";

  scroll->setContentOffset({0, 0});
  drag({300, 450}, {-200, 15});
  clock.advance(5);
  EXPECT_GE(row->contentOffset().x, 190) << "the row scrolled";
  EXPECT_EQ(scroll->contentOffset().y, 0) << "the list stayed";

  row->setContentOffset({0, 0});
  row->setContentSize({1200, 300});
  window->layoutIfNeeded();
  drag({200, 450}, {0, -60});
  clock.advance(5);
  EXPECT_GT(row->contentOffset().y, 0) << "a row scrolling both ways takes the drag";
  EXPECT_EQ(scroll->contentOffset().y, 0);

  row->setContentOffset({0, 0});
  row->setContentSize({300, 100});
  window->layoutIfNeeded();
  for (Point by : {Point{0, -200}, Point{5, -200}}) {
    scroll->setContentOffset({0, 0});
    drag({200, 450}, by);
    clock.advance(5);
    EXPECT_GE(scroll->contentOffset().y, 190) << "a row that fits kept a drag by " << by.y;
    EXPECT_EQ(row->contentOffset(), (Point{0, 0}));
  }
}

// A row that scrolls sideways only, carried by the list under the window's
// top unsafe edge, takes no inset for it: it gets no room to move up or
// down, leaves up and down drags to the list, and rests at its top. A row
// that scrolls both ways still takes the insets.
TEST_F(ScrollViewTest, ASidewaysRowUnderTheTopUnsafeEdgeNeverMovesUpOrDown) {
  auto row = std::make_shared<ScrollView>(Rect{0, 400, 390, 100});
  row->alwaysBounceHorizontal = true;
  scroll->addSubview(row);
  row->setContentSize({1200, 100});
  scroll->setContentOffset({0, 420});  // the row lies from -20 to 80, across the unsafe edge at 47
  window->layoutIfNeeded();
  ASSERT_GT(row->safeAreaInsets().top, 0);
  EXPECT_EQ(row->adjustedContentInset(), EdgeInsets{});
  EXPECT_EQ(row->minimumContentOffset().y, 0);
  EXPECT_EQ(row->maximumContentOffset().y, 0);
  for (double dy : {60.0, -60.0}) {
    SCOPED_TRACE(dy);
    const double before = scroll->contentOffset().y;
    drag({200, 65}, {0, dy});
    EXPECT_EQ(row->contentOffset().y, 0) << "the row moved with the finger";
    clock.advance(5);
    EXPECT_EQ(row->contentOffset().y, 0);
    EXPECT_NE(scroll->contentOffset().y, before) << "the list did not scroll";
    scroll->setContentOffset({0, 420});
    window->layoutIfNeeded();
  }
  row->setContentSize({1200, 300});
  window->layoutIfNeeded();
  EXPECT_GT(row->adjustedContentInset().top, 0);
}

// The other way round: a list that scrolls only up and down inside a
// sideways pager leaves a mostly sideways drag to the pager and keeps the
// ones mostly up or down.
TEST_F(ScrollViewTest, AnUpAndDownListLeavesSidewaysDragsToThePagerAroundIt) {
  scroll->removeFromSuperview();
  auto pager = std::make_shared<ScrollView>(Rect{0, 0, 390, 844});
  window->addSubview(pager);
  pager->setContentSize({1170, 844});
  pager->addSubview(scroll);
  window->layoutIfNeeded();
  pager->setContentOffset({0, 0});
  scroll->setContentOffset({0, 0});
  drag({300, 400}, {-200, 15});
  clock.advance(5);
  EXPECT_GE(pager->contentOffset().x, 190) << "the pager moved";
  EXPECT_EQ(scroll->contentOffset().y, 0) << "the list stayed";

  pager->setContentOffset({0, 0});
  drag({200, 600}, {15, -200});
  clock.advance(5);
  EXPECT_GE(scroll->contentOffset().y, 190) << "the list scrolled";
  EXPECT_EQ(pager->contentOffset().x, 0) << "the pager stayed";
}

// A scroll view taken out of its window mid-glide (its sheet dismissed
// while it decelerates) settles where it was going instead of touching a
// window it no longer has; the same for an offset animation.
TEST_F(ScrollViewTest, LeavingTheWindowWhileMovingSettlesAtTheTarget) {
  scroll->setContentOffset({0, 0});
  delegate->forcedTarget = Point{0, 800};
  drag({200, 600}, {0, -200});
  ASSERT_TRUE(scroll->isDecelerating());
  clock.advance(0.05);
  scroll->removeFromSuperview();
  clock.advance(5);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 800}));
  EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");

  window->addSubview(scroll);
  scroll->setContentOffset({0, 400}, true);
  clock.advance(0.05);
  scroll->removeFromSuperview();
  clock.advance(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 400}));
  EXPECT_EQ(delegate->calls.back(), "didEndAnimation");
}

TEST_F(ScrollViewTest, SlowDragAtTheTopEdgeSettlesWithoutDeceleration) {
  scroll->setContentOffset(scroll->minimumContentOffset());
  window->touchDown(1, {200, 300});
  clock.advance(0.1);
  window->touchMove(1, {200, 330});
  EXPECT_LT(scroll->contentOffset().y, scroll->minimumContentOffset().y);  // rubber band
  clock.advance(1);
  window->touchMove(1, {200, 330});
  window->touchUp(1, {200, 330});
  clock.advance(3);
  EXPECT_EQ(scroll->contentOffset(), scroll->minimumContentOffset());
}

TEST_F(ScrollViewTest, AnimatedOffsetEndsOnTargetAndTellsDelegate) {
  scroll->setContentOffset({0, 400}, true);
  EXPECT_NE(scroll->contentOffset(), (Point{0, 400}));
  clock.advance(0.5);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 400}));
  EXPECT_EQ(delegate->calls.back(), "didEndAnimation");
}

TEST_F(ScrollViewTest, HitTestingAndConversionFollowTheContentOffset) {
  auto row = View::make({0, 1000, 390, 100});
  scroll->addSubview(row);
  scroll->setContentOffset({0, 950});
  EXPECT_EQ(row->convert(Point{0, 0}, nullptr), (Point{0, 50}));
  EXPECT_EQ(window->hitTest({10, 60}), row.get());
  EXPECT_EQ(window->hitTest({10, 40}), scroll.get());
  EXPECT_EQ(scroll->convertFrom(Point{0, 0}, nullptr), (Point{0, 950}));
}

TEST_F(ScrollViewTest, ZoomScalesTheZoomedViewAndContentSize) {
  auto image = View::make({0, 0, 390, 300});
  scroll->addSubview(image);
  delegate->zoomView = image.get();
  scroll->minimumZoomScale = 1;
  scroll->maximumZoomScale = 3;
  scroll->setZoomScale(2);
  EXPECT_EQ(scroll->contentSize(), (Size{780, 600}));
  EXPECT_EQ(image->frame(), (Rect{0, 0, 780, 600}));
  scroll->setZoomScale(10);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
}

// The keyboard of 336 points has its top at 844 - 336 = 508.
TEST_F(ScrollViewTest, TheFocusedFieldScrollsAboveTheKeyboardOnceForEachChangeOfFocusOrKeyboard) {
  auto low = std::make_shared<TextField>(Rect{0, 700, 390, 30});
  auto lower = std::make_shared<TextField>(Rect{0, 1500, 390, 30});
  auto high = std::make_shared<TextField>(Rect{0, 300, 390, 30});
  for (const auto& f : {low, lower, high}) scroll->addSubview(f);
  auto bottomInWindow = [](const View& v) { return v.convert(v.bounds(), nullptr).maxY(); };

  low->becomeFirstResponder();
  window->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(bottomInWindow(*low), 508) << "just clear of the keyboard";

  // Scrolled away by hand, it stays where it was put as the view lays out
  // again with nothing new.
  scroll->setContentOffset({0, 0});
  scroll->setNeedsLayout();
  window->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);

  // Focus moving to a field out of sight brings that one into view.
  lower->becomeFirstResponder();
  window->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(bottomInWindow(*lower), 508);

  // A taller keyboard moves it again.
  window->showKeyboard(400);
  window->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(bottomInWindow(*lower), 444);

  // A field already in sight leaves the content where it is.
  scroll->setContentOffset({0, 0});
  high->becomeFirstResponder();
  window->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);

  // Turned sideways, the window is shorter and the keyboard higher: the
  // field comes out from under it again.
  window->setFrame({0, 0, 844, 390});
  window->setWindowSafeAreaInsets({0, 47, 21, 47});
  scroll->setFrame(window->bounds());
  window->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(bottomInWindow(*high), 390 - 336);
}

TEST_F(ScrollViewTest, AnInteractiveDragPutsTheKeyboardAwayOnlyWhenItLiftsOffOverIt) {
  auto field = std::make_shared<TextField>(Rect{0, 300, 390, 30});
  scroll->addSubview(field);
  scroll->keyboardDismissMode = KeyboardDismissMode::interactive;
  static const struct {
    const char* name;
    Point from;
    Point by;
    bool keyboardStays;
  } cases[] = {
      {"lifted above the keyboard", {200, 250}, {0, 150}, true},
      {"pulled down onto the keyboard", {200, 250}, {0, 400}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field->becomeFirstResponder();
    window->layoutIfNeeded();
    ASSERT_TRUE(window->isKeyboardVisible());
    drag(c.from, c.by);
    clock.advance(1);
    EXPECT_EQ(window->isKeyboardVisible(), c.keyboardStays);
    EXPECT_EQ(field->isFirstResponder(), c.keyboardStays);
  }
}

}  // namespace
}  // namespace zorb::ui

#include "platform/ui/views/main_loop_timeline.h"

namespace zorb::ui {
namespace {

TEST(MainLoopTimelineTest, TimersRunAsLoopJobsOnItsClockAndCancel) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  MainLoopTimeline timeline(loop);
  std::vector<int> ran;
  auto first = timeline.schedule(0.5, [&] { ran.push_back(1); });
  auto cancelled = timeline.schedule(0.2, [&] { ran.push_back(2); });
  timeline.post(0, [&] { ran.push_back(3); });
  EXPECT_EQ(loop.pendingCount(), 3u);
  cancelled.cancel();
  // Cancelled, the timer leaves nothing for the loop to wake for.
  EXPECT_EQ(loop.pendingCount(), 2u);
  loop.advance(std::chrono::milliseconds(600));
  EXPECT_EQ(ran, (std::vector<int>{3, 1}));
  EXPECT_NEAR(timeline.now(), 0.6, 1e-9);
}

}  // namespace
}  // namespace zorb::ui
