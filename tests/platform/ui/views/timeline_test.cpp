#include "platform/ui/views/timeline.h"

#include <gtest/gtest.h>

namespace zorb::ui {
namespace {

TEST(ManualTimelineTest, NextDueTimeIsTheEarliestPendingTimerUntilItRunsOrIsCancelled) {
  ManualTimeline t;
  EXPECT_EQ(t.nextDueTime(), std::nullopt);
  TimerHandle late = t.schedule(2.0, [] {});
  TimerHandle soon = t.schedule(0.5, [] {});
  EXPECT_EQ(t.nextDueTime(), 0.5);
  soon.cancel();
  EXPECT_EQ(t.nextDueTime(), 2.0);
  // A timer that schedules another: the new one is pending once it ran.
  t.post(0.25, [&t] { t.post(1.0, [] {}); });
  t.advance(0.5);
  EXPECT_EQ(t.nextDueTime(), 1.25);
  t.advance(1.0);
  EXPECT_EQ(t.nextDueTime(), 2.0);
  t.advance(1.0);
  EXPECT_EQ(t.nextDueTime(), std::nullopt);
}

}  // namespace
}  // namespace zorb::ui
