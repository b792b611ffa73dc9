// The explorer's rest check on the assembled app: one-shot jobs left
// pending at rest (a throttle on the main loop's clock, a pause on the
// views' clock) run before rest is judged, while a job that keeps coming
// back (a poll, a repeating timer that changes nothing) still keeps the
// app from resting; a known fault met at rest leaves a step's other checks
// to run.
#include "tests/app/root/explorer/explorer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/runtime/main_loop.h"
#include "platform/ui/views/timeline.h"

namespace zorb::root::explorer {
namespace {

using namespace std::chrono_literals;

TEST(ExplorerRestCheckTest, OneShotJobsPendingAtRestRunBeforeRestIsJudged) {
  ExploredApp app;
  ASSERT_TRUE(app.start());
  bool throttled = false;
  bool paused = false;
  app.loop().asyncAfter(1500ms, [&] { throttled = true; });
  ui::TimerHandle pause = app.timeline().schedule(1.8, [&] { paused = true; });
  const auto failure = app.checkIdle();
  EXPECT_FALSE(failure) << failure->message;
  EXPECT_TRUE(throttled) << "the main loop's job was still pending at rest";
  EXPECT_TRUE(paused) << "the views' timer was still pending at rest";
}

// A timer of the views' clock that schedules itself again each time it
// fires.
struct Repeating {
  ui::Timeline& timeline;
  double interval;
  ui::TimerHandle timer;
  void arm() { timer = timeline.schedule(interval, [this] { arm(); }); }
};

// The other pages are visited first, so that the top bar's promotion
// badge, which pulses by design while a tab is unvisited, runs no timers of
// the views' clock beside the repeating one.
TEST(ExplorerRestCheckTest, AJobThatComesBackAgainAndAgainKeepsTheAppFromResting) {
  ExploredApp app;
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(app.tap("Companions"));
  ASSERT_TRUE(app.tap("Lumora"));
  ASSERT_TRUE(app.tap("Ask"));
  static const struct {
    const char* what;
    bool onTheMainLoop;
    const char* pending;  // what the failure names
  } cases[] = {
      {"a poll on the main loop", true, "a job of the main loop"},
      {"a repeating timer of the views' clock", false, "a timer of the views' clock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runtime::Cancellable poll;
    Repeating repeating{app.timeline(), 1.2, {}};
    if (c.onTheMainLoop) {
      poll = app.loop().scheduleTimer(700ms, true, [] {});
    } else {
      repeating.arm();
    }
    const auto failure = app.checkIdle();
    ASSERT_TRUE(failure) << "rested with " << c.what << " running";
    EXPECT_EQ(failure->invariant, "idle");
    EXPECT_NE(failure->message.find(c.pending), std::string::npos) << failure->message;
    poll.cancel();
    repeating.timer.cancel();
    EXPECT_FALSE(app.checkIdle()) << "no rest once it stopped";
  }
}

// A step whose rest check meets a known fault still has its other checks
// run on what it left: a prompt sent is looked for in its conversation
// after its own step, not after a later one, by which the person may have
// started a new conversation. The other pages are visited first, as above.
TEST(ExplorerRestCheckTest, AKnownFaultAtRestLeavesTheStepsOtherChecksToRun) {
  ExploredApp app;
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(app.tap("Companions"));
  ASSERT_TRUE(app.tap("Lumora"));
  ASSERT_TRUE(app.tap("Ask"));
  // A timer of the views' clock on every frame that changes nothing: the
  // known fault of timers firing at rest.
  Repeating everyFrame{app.timeline(), 0.05, {}};
  everyFrame.arm();
  const auto sent = app.run(Step{.kind = StepKind::prompt, .text = "hello there"});
  EXPECT_FALSE(sent) << sent->invariant << ": " << sent->message;
  ASSERT_FALSE(app.known().empty()) << "the timer on every frame met no known fault";
  ASSERT_TRUE(app.tapLabelled("New conversation"));
  const auto later = app.run(Step{.kind = StepKind::settle});
  EXPECT_FALSE(later) << later->invariant << ": " << later->message;
  everyFrame.timer.cancel();
}

}  // namespace
}  // namespace zorb::root::explorer
