// The explorer's rest check on the assembled app: one-shot jobs left
// pending at rest (a throttle on the main loop's clock, a pause on the
// views' clock) run before rest is judged, while a job that keeps coming
// back (a poll, a repeating timer that changes nothing) still keeps the
// app from resting.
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

}  // namespace
}  // namespace zorb::root::explorer
