#include "app/ui/kit/repeating_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

TEST(RepeatingTimerTest, TicksOnItsBeatUntilInvalidated) {
  ui::ManualTimeline clock;
  std::vector<double> ticks;
  RepeatingTimer timer(clock, 2.0, [&] { ticks.push_back(clock.now()); });
  clock.advance(5);
  EXPECT_EQ(ticks, (std::vector<double>{2, 4}));
  timer.fire();
  EXPECT_EQ(ticks.size(), 3u) << "fire runs the block at once";
  clock.advance(1);
  EXPECT_EQ(ticks.back(), 6) << "and leaves the beat where it was";
  timer.invalidate();
  clock.advance(10);
  EXPECT_EQ(ticks.size(), 4u);
  EXPECT_EQ(clock.pendingCount(), 0u);
}

// A view in no window (a cell kept off screen, a page not shown): the
// views' clock moves on, no timer of its runs and its block never runs;
// back in the window it ticks on the beat it had, with no tick at once.
TEST(RepeatingTimerTest, ATimerOfAViewInNoWindowRunsNoTimerAndResumesOnItsBeat) {
  ui::TestApp app;
  auto view = ui::View::make({0, 0, 10, 10});
  app.window().addSubview(view);
  const double start = app.clock().now();
  std::vector<double> ticks;
  RepeatingTimer timer(app.clock(), 2.0, [&] { ticks.push_back(app.clock().now() - start); }, view.get());
  app.advance(2.5);
  ASSERT_EQ(ticks, (std::vector<double>{2}));

  view->removeFromSuperview();
  app.advance(2);  // the tick due at 4 finds the view in no window
  EXPECT_TRUE(timer.isPaused());
  const std::uint64_t before = app.clock().timersRun();
  app.advance(10);
  EXPECT_EQ(app.clock().timersRun(), before) << "a timer of a view in no window still runs";
  EXPECT_EQ(ticks.size(), 1u);

  app.window().addSubview(view);
  timer.resume();
  EXPECT_FALSE(timer.isPaused());
  app.advance(0.4);
  EXPECT_EQ(ticks.size(), 1u) << "no tick on return";
  app.advance(1.2);  // to 16.1: the beat at 16
  EXPECT_EQ(ticks, (std::vector<double>{2, 16}));
  timer.resume();  // running: nothing changes
  app.advance(2);
  EXPECT_EQ(ticks, (std::vector<double>{2, 16, 18}));
}

// Paused as its view leaves the window, the timer takes its tick off the
// views' clock at once: not even one frame comes to find the view gone;
// back in the window it ticks on its old beat.
TEST(RepeatingTimerTest, PausedAsItsViewLeavesItRunsNoTimerAtAll) {
  ui::TestApp app;
  auto view = ui::View::make({0, 0, 10, 10});
  app.window().addSubview(view);
  const double start = app.clock().now();
  std::vector<double> ticks;
  RepeatingTimer timer(app.clock(), 2.0, [&] { ticks.push_back(app.clock().now() - start); }, view.get());
  app.advance(2.5);
  view->removeFromSuperview();
  timer.pause();
  EXPECT_TRUE(timer.isPaused());
  const std::uint64_t before = app.clock().timersRun();
  app.advance(2);  // past the beat at 4
  EXPECT_EQ(app.clock().timersRun(), before) << "a timer ran to find its view in no window";

  app.window().addSubview(view);
  timer.resume();
  app.advance(1.6);  // to 6.1: the beat at 6
  EXPECT_EQ(ticks, (std::vector<double>{2, 6}));
}

// A view that leaves and rejoins its window between two ticks (a cell
// measured and taken off again in one layout pass) keeps its beat: no
// pause, and resuming a running timer adds no tick.
TEST(RepeatingTimerTest, LeavingAndRejoiningBetweenTicksChangesNothing) {
  ui::TestApp app;
  auto view = ui::View::make({0, 0, 10, 10});
  app.window().addSubview(view);
  const double start = app.clock().now();
  int ticks = 0;
  RepeatingTimer timer(app.clock(), 1.0, [&] { ++ticks; }, view.get());
  for (int i = 0; i < 20; ++i) {
    view->removeFromSuperview();
    app.window().addSubview(view);
    timer.resume();
    app.advance(0.25);
  }
  EXPECT_NEAR(app.clock().now() - start, 5, 1e-9);
  EXPECT_EQ(ticks, 5);
  EXPECT_FALSE(timer.isPaused());
}

}  // namespace
}  // namespace zorb::appui
