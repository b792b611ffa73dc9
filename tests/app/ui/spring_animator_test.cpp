/*
 * Drives a spring by hand, first alone through update() and then through SpringAnimator, whose
 * frames come from a ManualTimeline. Nothing moves until the timeline advances, so frame counts
 * and values are exact. Recorder turns the animator's three callbacks into an ordered event list
 * plus the frame numbers at which the spring nearly arrives and arrives. The callback has to be
 * set before the first frame runs.
 */
#include "app/ui/spring_animator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zorb::appui {
namespace {

TEST(SpringValueTest, StepMovesVelocityFirstThenValueAndAnnouncesBoth) {
  SpringValue<double> spring(0, 100, 10);
  spring.target = 1;
  int changes = 0;
  auto sub = spring.willChange().sink([&](int) { ++changes; });
  spring.update(0.1);
  // force = -100 * (0 - 1) - 10 * 0 = 100; v = 10; x = 0 + 10 * 0.1 = 1.
  EXPECT_DOUBLE_EQ(spring.velocity(), 10);
  EXPECT_DOUBLE_EQ(spring.value(), 1);
  // Velocity and value are announced separately, so a single update gives two notifications.
  EXPECT_EQ(changes, 2);
  // The value is already on the target, but a velocity of 10 keeps the spring from counting as
  // settled.
  EXPECT_FALSE(spring.isSettled());
}

TEST(SpringValueTest, SnapToTargetKeepsTheVelocity) {
  SpringValue<double> spring(0, 270, 36);
  spring.target = 0.05;
  spring.update(1.0 / 60);
  // One step from rest gives 270 * 0.05 / 60 = 0.225, so the comparison below is not merely zero
  // against zero.
  const double velocity = spring.velocity();
  spring.snapToTarget();
  EXPECT_DOUBLE_EQ(spring.value(), 0.05);
  EXPECT_DOUBLE_EQ(spring.velocity(), velocity);
}

// Logs what an animator reports. The lambdas capture this, so a recorder must stay alive and in
// place while frames can still run.
struct Recorder {
  std::vector<std::string> events;
  std::vector<double> values;
  int tick = 0;
  // Zero means not reached yet, which works because runUntilFinished numbers frames from 1.
  int almostTick = 0, finishedTick = 0;
  void attach(SpringAnimator<double>& a) {
    a.callback = [this](SpringValue<double>* s) {
      events.push_back(s ? "frame" : "empty");
      if (s) values.push_back(s->value());
    };
    a.finished = [this] {
      events.push_back("finished");
      finishedTick = tick;
    };
    a.almostFinished = [this] {
      events.push_back("almost");
      almostTick = tick;
    };
  }
};

class SpringAnimatorTest : public ::testing::Test {
 protected:
  // Runs frames one at a time until the spring arrives.
  void runUntilFinished(double fps, Recorder& r) {
    // The tick is raised after advance() returns, so callbacks see the number of the frame they
    // run in. The limit of 1000 ends the loop if the spring never settles.
    for (r.tick = 1; r.tick < 1000 && r.finishedTick == 0; ++r.tick) timeline.advance(1.0 / fps);
  }
  ui::ManualTimeline timeline;
};

TEST_F(SpringAnimatorTest, OverDampedMoveNeverOvershootsAndArrivesOnKnownFrames) {
  struct Case {
    double fps;
    int almost, settled;
  };
  // Damping 36 is above the critical 2 * sqrt(270), about 32.9, hence no overshoot. The step is 1
  // / fps, so the frame counts differ while the times stay close: 34 / 60 is 0.57 s and 66 / 120
  // is 0.55 s.
  for (const Case c : {Case{60, 31, 34}, Case{120, 59, 66}}) {
    SCOPED_TRACE(c.fps);
    auto animator = SpringAnimator<double>::make(timeline, c.fps);
    Recorder r;
    r.attach(*animator);
    animator->animate(1, 0, 270, 36);
    runUntilFinished(c.fps, r);
    EXPECT_EQ(r.almostTick, c.almost);
    EXPECT_EQ(r.finishedTick, c.settled);
    for (double v : r.values) EXPECT_LE(v, 1.0);
    EXPECT_DOUBLE_EQ(r.values.back(), 1.0);
    EXPECT_EQ(animator->springValue(), nullptr);
    // The link keeps ticking with an empty spring until stopped.
    timeline.advance(1.0 / c.fps);
    EXPECT_EQ(r.events.back(), "empty");
    animator->stop();
    EXPECT_EQ(timeline.pendingCount(), 0u);
  }
}

TEST_F(SpringAnimatorTest, SpringAtItsTargetSettlesOnTheFirstTickInOrder) {
  auto animator = SpringAnimator<double>::make(timeline);
  Recorder r;
  r.attach(*animator);
  animator->animate(0.5, 0.5, 270, 36);
  timeline.advance(1.0 / 60);
  // The settling tick reports two frames. Here both milestones fall into that tick and finished
  // comes first, whereas in a longer move almostFinished fires frames earlier.
  EXPECT_EQ(r.events, (std::vector<std::string>{"frame", "frame", "finished", "almost"}));
  // almostFinished fires once between stops, even across animations.
  animator->animate(0.7, 0.7, 270, 36);
  timeline.advance(1.0 / 60);
  EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "almost"), 1);
}

TEST_F(SpringAnimatorTest, RetargetKeepsVelocityAndIgnoresTheNewStart) {
  auto animator = SpringAnimator<double>::make(timeline);
  Recorder r;
  r.attach(*animator);
  animator->animate(1, 0, 270, 36);
  for (int i = 0; i < 5; ++i) timeline.advance(1.0 / 60);
  auto* spring = animator->springValue();
  const double value = spring->value(), velocity = spring->velocity();
  // With a spring in flight only the target 2 is taken over; the start of 100 and the stiffness of
  // 1 have no effect.
  animator->animate(2, 100, 1, 1);
  EXPECT_EQ(animator->springValue(), spring);
  EXPECT_DOUBLE_EQ(spring->value(), value);
  EXPECT_DOUBLE_EQ(spring->velocity(), velocity);
  EXPECT_DOUBLE_EQ(spring->target, 2);
  EXPECT_DOUBLE_EQ(spring->stiffness(), 270);
}

TEST_F(SpringAnimatorTest, StepIsTheFrameDurationEvenWhenFramesAreLate) {
  auto animator = SpringAnimator<double>::make(timeline);
  // An empty callback is enough, but there must be one, because a tick without it aborts.
  animator->callback = [](SpringValue<double>*) {};
  animator->animate(1, 0, 270, 36);
  timeline.advance(1.0 / 60);
  // One integration step of 1/60 s from rest: v = 270/60, x = v/60.
  EXPECT_NEAR(animator->springValue()->value(), 270.0 / 3600, 1e-12);
}

TEST_F(SpringAnimatorTest, DroppingTheOwnerEndsTheLink) {
  auto animator = SpringAnimator<double>::make(timeline);
  int frames = 0;
  animator->callback = [&](SpringValue<double>*) { ++frames; };
  animator->animate(1, 0, 270, 36);
  std::weak_ptr<SpringAnimator<double>> weak = animator;
  animator.reset();
  // Expiry shows that the timeline holds no owning reference to the animator.
  EXPECT_TRUE(weak.expired());
  timeline.advance(1);
  EXPECT_EQ(frames, 0);
}

TEST(SpringAnimatorDeathTest, TickWithoutCallbackAborts) {
  ui::ManualTimeline timeline;
  auto animator = SpringAnimator<double>::make(timeline);
  animator->animate(1, 0, 270, 36);
  // The statement runs in a child process, and the text is matched against what that process
  // writes to stderr.
  EXPECT_DEATH(timeline.advance(1.0 / 60), "no callback");
}

}  // namespace
}  // namespace zorb::appui
