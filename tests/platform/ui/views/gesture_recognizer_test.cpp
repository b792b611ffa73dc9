/*
 * Feeds synthetic touches through a window and checks which gesture recognizers fire, in which
 * states and in what order. Recognizers made by the fixture's helper write name:state lines to a
 * shared log, so an extra or misplaced event shows up in the comparison. Time passes only when a
 * test advances the manual clock, which makes waits exact.
 */
#include "platform/ui/views/gesture_recognizer.h"

#include <gtest/gtest.h>

#include "platform/ui/views/control.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

class GestureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = Window::make({390, 844}, {}, clock);
    target = View::make({0, 0, 200, 200});
    window->addSubview(target);
  }
  template <typename G>
  std::shared_ptr<G> add(std::vector<std::string>* log, const char* name) {
    auto g = std::make_shared<G>();
    // Both the log and the name are held as bare pointers, so they must outlive the recognizer's
    // last event; the fixture's member and string literals do.
    g->addAction([log, name](GestureRecognizer& r) {
      log->push_back(std::string(name) + ":" + gestureStateName(r.state()));
    });
    target->addGestureRecognizer(g);
    return g;
  }
  // Down and up share one clock instant and one point, so any pause between taps has to come from
  // the test.
  void tap(Point p) {
    window->touchDown(1, p);
    window->touchUp(1, p);
  }
  ManualTimeline clock;
  std::shared_ptr<Window> window;
  std::shared_ptr<View> target;
  std::vector<std::string> log;
};

TEST_F(GestureTest, TapRecognizesAndFailsWhenTheFingerWanders) {
  auto t = add<TapGestureRecognizer>(&log, "tap");
  tap({50, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"tap:ended"}));
  EXPECT_EQ(t->state(), GestureState::possible);  // reset after the sequence
  window->touchDown(1, {50, 50});
  window->touchMove(1, {80, 50});
  window->touchUp(1, {80, 50});
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(GestureTest, SingleTapWaitsForDoubleTapToFail) {
  auto single = add<TapGestureRecognizer>(&log, "single");
  auto twice = add<TapGestureRecognizer>(&log, "double");
  twice->numberOfTapsRequired = 2;
  single->requireToFail(twice);

  tap({50, 50});
  EXPECT_TRUE(log.empty());  // waiting on the double tap
  clock.advance(0.4);        // no second tap: the double tap fails
  EXPECT_EQ(log, (std::vector<std::string>{"single:ended"}));

  log.clear();
  tap({50, 50});
  // A gap of 0.1 s keeps the double tap alive, where 0.4 s above let it fail; the second that
  // follows would expose a late single tap.
  clock.advance(0.1);
  tap({50, 50});
  clock.advance(1);
  EXPECT_EQ(log, (std::vector<std::string>{"double:ended"}));
}

TEST_F(GestureTest, LongPressRunsThroughBeganChangedEnded) {
  add<LongPressGestureRecognizer>(&log, "press");
  window->touchDown(1, {50, 50});
  clock.advance(0.3);
  EXPECT_TRUE(log.empty());
  // 0.3 s was too short and 0.6 s in total is enough, so the press has begun before the finger
  // moves.
  clock.advance(0.3);
  window->touchMove(1, {120, 50});  // movement after it began is allowed
  window->touchUp(1, {120, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"press:began", "press:changed", "press:ended"}));

  log.clear();
  window->touchDown(1, {50, 50});
  window->touchUp(1, {50, 50});  // lifted early
  clock.advance(1);
  EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, PanBeginsAfterHysteresisAndReportsTranslationAndVelocity) {
  auto pan = add<PanGestureRecognizer>(&log, "pan");
  Point seen;
  pan->addAction([&](GestureRecognizer&) { seen = pan->translation(target.get()); });
  window->touchDown(1, {50, 50});
  clock.advance(0.01);
  window->touchMove(1, {55, 50});
  EXPECT_TRUE(log.empty());
  clock.advance(0.01);
  // 5 points were too few to begin, 15 from the touch-down are enough. The last move covers 10
  // points in 0.01 s, hence 1000 points per second, while the final translation of 25 counts from
  // the touch-down at 50, not from where the pan began.
  window->touchMove(1, {65, 50});
  clock.advance(0.01);
  window->touchMove(1, {75, 50});
  EXPECT_NEAR(pan->velocity(nullptr).x, 1000, 1e-6);
  window->touchUp(1, {75, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"pan:began", "pan:changed", "pan:ended"}));
  EXPECT_EQ(seen, (Point{25, 0}));
}

TEST_F(GestureTest, PinchScalesWithTheDistanceBetweenTwoFingers) {
  auto pinch = add<PinchGestureRecognizer>(&log, "pinch");
  double scale = 0;
  pinch->addAction([&](GestureRecognizer&) { scale = pinch->scale(); });
  window->touchDown(1, {50, 100});
  window->touchDown(2, {150, 100});
  // The fingers go from 100 to 200 points apart, a scale of 2. This single move yields began
  // without a changed, and the two lifts together yield one ended.
  window->touchMove(2, {250, 100});
  window->touchUp(1, {50, 100});
  window->touchUp(2, {250, 100});
  EXPECT_EQ(log, (std::vector<std::string>{"pinch:began", "pinch:ended"}));
  EXPECT_DOUBLE_EQ(scale, 2);
}

TEST_F(GestureTest, RecognizedGestureCancelsViewTouchesAndExcludesOthers) {
  struct Touchy : Control {
    using Control::Control;
  };
  auto pan = add<PanGestureRecognizer>(&log, "pan");
  auto press = add<LongPressGestureRecognizer>(&log, "press");
  auto control = std::make_shared<Touchy>(Rect{0, 0, 100, 100});
  target->addSubview(control);
  control->addAction(ControlEvent::touchCancel, [&](Control&) { log.push_back("cancel"); });
  control->addAction(ControlEvent::touchUpInside, [&](Control&) { log.push_back("up"); });
  window->touchDown(1, {50, 50});
  // The 30-point move starts the pan, and the control hears its cancel before the pan's own action
  // runs; the later lift then logs no "up".
  window->touchMove(1, {50, 80});
  clock.advance(1);  // the long press lost to the pan
  window->touchUp(1, {50, 80});
  EXPECT_EQ(log, (std::vector<std::string>{"cancel", "pan:began", "pan:ended"}));
  EXPECT_EQ(press->state(), GestureState::possible);
}

TEST_F(GestureTest, ControlKeepsSingleTapsFromAncestorTapGestures) {
  add<TapGestureRecognizer>(&log, "tap");
  auto control = std::make_shared<Control>(Rect{0, 0, 100, 100});
  target->addSubview(control);
  control->addAction(ControlEvent::touchUpInside, [&](Control&) { log.push_back("up"); });
  // The first point lies in the 100-point control, the second only in the 200-point target, so
  // just the second fires the tap recognizer.
  tap({50, 50});
  tap({150, 150});
  EXPECT_EQ(log, (std::vector<std::string>{"up", "tap:ended"}));
}

}  // namespace
}  // namespace zorb::ui
