/*
 * Moves views by timing curves, animators and display links on a clock stepped by hand, then
 * compares positions, alphas and frame counts with values worked out beforehand. A ViewAnimator
 * either applies the final values at once or steps towards them frame by frame, and a
 * PropertyAnimator builds on the stepped kind to scrub, stop and be reused. The display link tests
 * check that frames stop when the owner is gone or the view cannot be seen, and come back after
 * the window's layout pass. One test uses the main loop's timeline to show that links share its
 * frame instants.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/animation/animation_curve.h"
#include "platform/ui/animation/display_link.h"
#include "platform/ui/animation/property_animator.h"
#include "platform/ui/animation/timing.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Stiffness is mass · (2π / response)² and damping is 4π · fraction · mass / response. For
// response 0.5, fraction 0.5 and mass 1 that is (4π)² = 16π² and 4π. Reading response and fraction
// back must undo this.
TEST(TimingTest, SpringParametersConvertBothWays) {
  struct Case {
    double response, fraction, mass;
    double stiffness, damping;
  } cases[] = {
      {1.0, 1.0, 1.0, 4 * kPi * kPi, 4 * kPi},
      {0.5, 0.5, 1.0, 16 * kPi * kPi, 4 * kPi},
      {0.55, 0.825, 2.0, 2 * std::pow(2 * kPi / 0.55, 2), 4 * kPi * 0.825 * 2 / 0.55},
  };
  for (const auto& c : cases) {
    SpringParameters p = SpringParameters::fromResponse(c.response, c.fraction, c.mass);
    EXPECT_NEAR(p.stiffness, c.stiffness, 1e-9);
    EXPECT_NEAR(p.damping, c.damping, 1e-9);
    EXPECT_NEAR(p.response(), c.response, 1e-12);
    EXPECT_NEAR(p.dampingFraction(), c.fraction, 1e-12);
  }
}

TEST(TimingTest, CurvesRunFromZeroToOneAndSpringsSettle) {
  for (Timing t : {Timing::linear(), Timing::easeIn(), Timing::easeOut(), Timing::easeInOut(),
                   Timing::cubicBezier(0.2, 0.9, 0.3, 1)}) {
    // The end points have to be exact, or an animation would begin or end slightly off its values.
    EXPECT_DOUBLE_EQ(t.progress(0), 0) << t.description();
    EXPECT_DOUBLE_EQ(t.progress(1), 1) << t.description();
  }
  EXPECT_NEAR(Timing::easeInOut().progress(0.5), 0.5, 1e-6);  // symmetric
  EXPECT_LT(Timing::easeIn().progress(0.25), 0.25);
  EXPECT_GT(Timing::easeOut().progress(0.25), 0.25);

  // Curves take a fraction from 0 to 1, but a spring's progress takes seconds, as settlingDuration
  // passed back to it below shows.
  Timing bouncy = Timing::springTiming(SpringParameters::fromResponse(0.5, 0.3));
  Timing critical = Timing::springTiming(SpringParameters::fromResponse(0.5, 1));
  double peak = 0;
  // A spring with damping fraction 0.3 peaks near 1.37 after about 0.26 s, well inside the 2 s
  // sampled and clear of the 1.2 asked for.
  for (double t = 0; t < 2; t += 0.01) peak = std::max(peak, bouncy.progress(t));
  EXPECT_GT(peak, 1.2);  // an underdamped spring overshoots
  // At fraction 1 the spring approaches 1 without passing it; the tiny margin allows for rounding.
  for (double t = 0; t < 2; t += 0.01) EXPECT_LE(critical.progress(t), 1 + 1e-12);
  EXPECT_GT(bouncy.settlingDuration(), critical.settlingDuration());
  // Settled means close and not equal: about a thousandth of the way may still be left at that
  // time.
  EXPECT_NEAR(critical.progress(critical.settlingDuration()), 1, 0.0011);
}

// box starts with its centre at (50, 50), which the tests below count from. root is in no window
// unless a test adds it to one.
class AnimatorTest : public ::testing::Test {
 protected:
  ManualTimeline clock;
  std::shared_ptr<View> root = View::make({0, 0, 400, 400});
  std::shared_ptr<View> box = View::make({0, 0, 100, 100});
  void SetUp() override { root->addSubview(box); }
};

TEST(TimingTest, AnimationCurveRawValuesOfKeyboardNotifications) {
  struct Case {
    int raw;
    Timing timing;
  } cases[] = {{0, Timing::easeInOut()}, {1, Timing::easeIn()},    {2, Timing::easeOut()},
               {3, Timing::linear()},    {7, keyboardTiming()},  {42, keyboardTiming()}};
  // 7 and 42 both give the keyboard's timing, while 0 to 3 map to the four plain curves.
  for (const auto& c : cases) EXPECT_EQ(timingForAnimationCurve(c.raw), c.timing) << c.raw;
  // The keyboard's curve covers most of the way early and arrives gently.
  const Timing k = keyboardTiming();
  EXPECT_GT(k.progress(0.3), Timing::easeOut().progress(0.3));
  EXPECT_DOUBLE_EQ(k.progress(1), 1);
}

TEST_F(AnimatorTest, ALongLivedAnimatorKeepsABoundedHistoryAndStillDrivesItsLatestAnimation) {
  auto animator = ViewAnimator::make(clock, *root);
  for (int i = 0; i < 5000; ++i) {
    // Alternates between two values so that each round really changes the alpha. The 0.2 s step
    // then lets the 0.1 s animation end before the next begins.
    animator->animate({.duration = 0.1}, [&] { box->setAlpha(i % 2 == 0 ? 0.5 : 1); });
    clock.advance(0.2);
  }
  EXPECT_GE(animator->records().size(), ViewAnimator::kRecordsKept);
  // The bounds leave room to let the history grow past the limit and cut it back in one go,
  // without trimming after each animation.
  EXPECT_LT(animator->records().size(), 2 * ViewAnimator::kRecordsKept);
  EXPECT_TRUE(animator->records().back().finished);

  animator->setMode(AnimationMode::stepped);
  std::vector<bool> done;
  // The index must still find this animation after thousands of earlier records were dropped. The
  // last round left the alpha at 1, so half of the linear way to 0 is 0.5.
  const std::size_t index = animator->animate({.duration = 1, .timing = Timing::linear()}, [&] { box->setAlpha(0); },
                                              [&](bool finished) { done.push_back(finished); });
  animator->setFraction(index, 0.5);
  EXPECT_DOUBLE_EQ(box->alpha(), 0.5);
  animator->stop(index);
  // Stopping still calls the completion, once and with false, and the record is left marked
  // unfinished.
  EXPECT_EQ(done, (std::vector<bool>{false}));
  EXPECT_FALSE(animator->records().back().finished);
}

TEST_F(AnimatorTest, ImmediateModeAppliesFinalValuesAndCompletesOnTheClock) {
  auto animator = ViewAnimator::make(clock, *root);
  std::vector<bool> done;
  AnimationParameters p;
  p.duration = 0.3;
  p.delay = 0.1;
  animator->animate(p, [&] {
    box->setAlpha(0.5);
    box->setFrame({100, 100, 100, 100});
  }, [&](bool finished) { done.push_back(finished); });
  // The final values are in place before the clock has moved; the delay and duration only put off
  // the completion.
  EXPECT_EQ(box->frame(), (Rect{100, 100, 100, 100}));
  EXPECT_EQ(box->alpha(), 0.5);
  ASSERT_EQ(animator->records().size(), 1u);
  EXPECT_EQ(animator->records()[0].changedProperties, 1);
  // The completion is due at delay + duration = 0.4 s, so it must still be missing at 0.39 s.
  clock.advance(0.39);
  EXPECT_TRUE(done.empty());
  clock.advance(0.01);
  EXPECT_EQ(done, (std::vector<bool>{true}));

  auto spring = AnimationParameters::spring(0.5, 1);
  animator->animate(spring, [&] { box->setAlpha(1); }, [&](bool finished) { done.push_back(finished); });
  // A spring has no duration set by hand, so the wait is taken from effectiveDuration.
  clock.advance(spring.effectiveDuration());
  EXPECT_EQ(done.size(), 2u);
}

TEST_F(AnimatorTest, SteppedModeMovesFrameByFrameAndStopKeepsTheCurrentValue) {
  auto animator = ViewAnimator::make(clock, *root, AnimationMode::stepped);
  AnimationParameters p;
  p.duration = 1;
  p.timing = Timing::linear();
  bool finished = true;
  // The centre goes from x 50 to 250, so half of the linear second is x 150.
  std::size_t index = animator->animate(p, [&] { box->setCenter({250, 50}); }, [&](bool f) { finished = f; });
  EXPECT_EQ(box->center(), (Point{50, 50}));  // starts from the old value
  clock.advance(0.5);
  EXPECT_NEAR(box->center().x, 150, 2);
  animator->stop(index);
  EXPECT_FALSE(finished);
  double stoppedAt = box->center().x;
  // A further second would finish the motion if any frame were still scheduled.
  clock.advance(1);
  EXPECT_EQ(box->center().x, stoppedAt);
  EXPECT_EQ(animator->runningCount(), 0u);

  animator->animate(p, [&] { box->setAlpha(0); });
  // Runs a little past the duration so that the last frame, which sets the exact end value, has
  // certainly come.
  clock.advance(1.1);
  EXPECT_EQ(box->alpha(), 0);
}

TEST_F(AnimatorTest, DisplayLinkDoesNotKeepItsTargetAlive) {
  struct Owner {
    int frames = 0;
  };
  auto owner = std::make_shared<Owner>();
  std::weak_ptr<Owner> watch = owner;
  // The callback is given the owner as an argument. Capturing the shared pointer instead would
  // keep the owner alive through the link.
  auto link = DisplayLink::make<Owner>(clock, owner, [](Owner& o, double) { ++o.frames; });
  link->start();
  clock.advance(0.1);
  // A link runs at 60 frames a second unless told otherwise, which makes 6 in 0.1 s.
  EXPECT_EQ(owner->frames, 6);
  owner.reset();
  EXPECT_TRUE(watch.expired());
  // Nobody stops the link by hand: it finds its owner gone when the clock moves on, stops itself
  // and leaves no timer pending.
  clock.advance(0.1);
  EXPECT_FALSE(link->isRunning());
  EXPECT_EQ(clock.pendingCount(), 0u);
}

// On the app's clock a link's frames are the display's: a link and the
// app's other frame timers, started at odd times, tick on the same
// instants, so that they share the loop's turns.
TEST(DisplayLinkOnTheLoopTest, TicksOnTheFramesOfTheLoopsFrameTimers) {
  using namespace std::chrono_literals;
  runtime::VirtualClock time;
  runtime::MainLoop loop(time);
  MainLoopTimeline timeline(loop);
  struct Owner {
    std::vector<runtime::Clock::TimePoint> frames;
  };
  auto owner = std::make_shared<Owner>();
  auto link = DisplayLink::make<Owner>(timeline, owner, [&](Owner& o, double) { o.frames.push_back(time.now()); }, 30);
  // The link starts at 7 ms and the timer at 12 ms, neither on a frame of 30 a second.
  loop.advance(7ms);
  link->start();
  loop.advance(5ms);
  std::vector<runtime::Clock::TimePoint> timerTicks;
  runtime::Cancellable timer = loop.scheduleFrames(30, [&] { timerTicks.push_back(time.now()); });
  loop.advance(300ms);
  // Frames are 33.3 ms apart, and nine of them fall into the time run. Two series counted from
  // their own starts would lie 5 ms apart, and the comparison of exact times below would fail.
  ASSERT_EQ(owner->frames.size(), 9u);
  EXPECT_EQ(owner->frames, timerTicks);
}

// A link that runs while its view is seen: the view leaves its window and
// the link asks nothing of the clock; the view rejoins that window and the
// window's next layout pass brings the frames back, with no evaluation or
// call of the owner's.
TEST_F(AnimatorTest, ALinkWhoseViewLeftItsWindowGoesOnWhenItRejoins) {
  auto window = Window::make({400, 400}, {}, clock);
  window->addSubview(root);
  struct Owner {
    int frames = 0;
  };
  auto owner = std::make_shared<Owner>();
  auto link = DisplayLink::make<Owner>(clock, owner, [](Owner& o, double) { ++o.frames; }, 10);
  link->runWhileSeen(box);
  link->start();
  // Ten frames a second give 5 in 0.55 s; the odd 0.05 s keeps the count away from a frame's edge.
  clock.advance(0.55);
  EXPECT_EQ(owner->frames, 5);
  box->removeFromSuperview();
  // Time for one more frame, at which the link sees that its view is in no window and begins to
  // wait.
  clock.advance(0.1);
  EXPECT_TRUE(link->isWaitingForSight());
  const std::uint64_t before = clock.timersRun();
  clock.advance(5);
  EXPECT_EQ(clock.timersRun(), before) << "the link still runs for a view in no window";
  root->addSubview(box);
  // Adding the view back is not enough by itself here: the waiting link looks again during the
  // window's layout pass.
  window->layoutIfNeeded();
  EXPECT_FALSE(link->isWaitingForSight());
  // Half a second brings 5 more frames. A total of 10 also shows that none was counted while the
  // view was away.
  clock.advance(0.5);
  EXPECT_EQ(owner->frames, 10) << "back in its window the frames come again";
}

// A link's frames follow each change above its view, far or near, made
// between two frames: each frame looks at the view again only as far as
// what changed, and never keeps a look that no longer holds. So also for a
// link whose frames change only what lies inside its view (a ring pulsing
// in the dot it stands in), which takes the last look as it stands while
// nothing else changed.
TEST_F(AnimatorTest, ALinksSightFollowsEachChangeAboveItsViewFrameAfterFrame) {
  for (const bool ticksStayInside : {false, true}) {
    SCOPED_TRACE(ticksStayInside ? "frames changing a ring inside the view" : "frames changing nothing");
    auto window = Window::make({400, 400}, {}, clock);
    std::vector<std::shared_ptr<View>> chain{View::make({50, 50, 200, 200})};
    window->addSubview(chain.back());
    // Builds nine nested views, c[0] in the window down to c[8], which holds the dot. The steps
    // below change views at the far, middle and near parts of this chain.
    for (int i = 0; i < 8; ++i) {
      chain.push_back(View::make({0, 0, 200, 200}));
      chain[chain.size() - 2]->addSubview(chain.back());
    }
    auto dot = View::make({10, 10, 20, 20});
    chain.back()->addSubview(dot);
    auto ring = View::make({0, 0, 20, 20});
    dot->addSubview(ring);
    struct Owner {
      int frames = 0;
      View* ring = nullptr;
    };
    auto owner = std::make_shared<Owner>();
    // Left null in the first round, so the callback then counts frames and changes no view.
    if (ticksStayInside) owner->ring = ring.get();
    auto link = DisplayLink::make<Owner>(
        clock, owner,
        [](Owner& o, double) {
          ++o.frames;
          if (o.ring) {
            // Both values differ from one frame to the next, so each frame really changes the
            // ring, yet nothing outside the dot.
            o.ring->setAlpha(o.frames % 2 ? 0.5 : 1);
            o.ring->setTransform(AffineTransform::scale(1 + o.frames % 3, 1 + o.frames % 3));
          }
        },
        10);
    // Covered while an opaque view lies over the whole window.
    auto cover = View::make({0, 0, 400, 400});
    cover->setBackgroundColor(Color::white());
    // The function given answers whether the view is covered: true while cover sits in the window.
    // The last argument says that the frames change only what is inside the view.
    link->runWhileSeen(
        dot, [&window, &cover](const View&) { return cover->superview() == window.get(); }, ticksStayInside);
    link->start();
    // The steps build on each other, so each change that hides the dot is followed by one that
    // undoes it. Hiding and showing are both checked against what the link knew from the step
    // before.
    static const struct {
      const char* name;
      std::function<void(std::vector<std::shared_ptr<View>>&, View& dot, View& window, View& cover)> change;
      bool seen;
    } steps[] = {
        {"as it was", [](auto&, View&, View&, View&) {}, true},
        {"the dot itself pulsing", [](auto&, View& dot, View&, View&) { dot.setAlpha(0.5); }, true},
        {"a far ancestor hidden", [](auto& c, View&, View&, View&) { c[0]->setHidden(true); }, false},
        {"shown again", [](auto& c, View&, View&, View&) { c[0]->setHidden(false); }, true},
        {"a near ancestor faded out", [](auto& c, View&, View&, View&) { c[7]->setAlpha(0); }, false},
        {"faded in", [](auto& c, View&, View&, View&) { c[7]->setAlpha(1); }, true},
        {"clipped away by a middle ancestor",
         [](auto& c, View&, View&, View&) {
           // c[4] is 200 wide and now clips. With its centre at x 400, c[5] covers 300 to 500 and
           // lies outside. The clipping stays on for the later steps, where c[5] is back inside.
           c[4]->setClipsToBounds(true);
           c[5]->setCenter({400, 100});
         },
         false},
        {"brought back inside it", [](auto& c, View&, View&, View&) { c[5]->setCenter({100, 100}); }, true},
        {"turned out of the window",
         [](auto& c, View&, View&, View&) { c[2]->setTransform(AffineTransform::translation(500, 0)); }, false},
        {"turned back", [](auto& c, View&, View&, View&) { c[2]->setTransform(AffineTransform::identity()); }, true},
        {"the window scrolled off it",
         [](auto& c, View&, View&, View&) { c[0]->superview()->setBounds({0, 1000, 400, 400}); }, false},
        {"scrolled back", [](auto& c, View&, View&, View&) { c[0]->superview()->setBounds({0, 0, 400, 400}); }, true},
        {"an ancestor taken out of the window", [](auto& c, View&, View&, View&) { c[3]->removeFromSuperview(); }, false},
        {"put back", [](auto& c, View&, View&, View&) { c[2]->addSubview(c[3]); }, true},
        {"covered by a view over the window", [](auto&, View&, View& w, View& cover) { w.addSubview(cover.sharedSelf()); },
         false},
        {"uncovered", [](auto&, View&, View&, View& cover) { cover.removeFromSuperview(); }, true},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      step.change(chain, *dot, *window, *cover);
      // Gives a waiting link the layout pass it needs to look at its view again.
      window->layoutIfNeeded();
      const int before = owner->frames;
      // Three frame times at 10 a second, so a link that runs is sure to add to the count.
      clock.advance(0.3);
      // The two checks go together: a link that brings no frames must be waiting for sight, and
      // one that brings them must not be.
      EXPECT_EQ(owner->frames > before, step.seen);
      EXPECT_EQ(link->isWaitingForSight(), !step.seen);
    }
  }
}

// Whether any of a view deep in a window shows, through the clips,
// transforms, hiding and fading of the views above it.
TEST_F(AnimatorTest, AViewCanBeSeenOnlyWhereEveryClippingAncestorAndTheWindowLetItThrough) {
  struct Case {
    const char* name;
    std::function<void(View& outer, View& middle, View& leaf)> arrange;
    bool seen;
  } cases[] = {
      {"plainly inside", [](View&, View&, View&) {}, true},
      {"a far ancestor hidden", [](View& outer, View&, View&) { outer.setHidden(true); }, false},
      {"a near ancestor faded out", [](View&, View& middle, View&) { middle.setAlpha(0); }, false},
      {"moved out of a far clipping ancestor",
       [](View& outer, View&, View& leaf) {
         // The leaf lies at x 250 to 270 inside an ancestor 200 wide, so the clip hides it. It
         // would be at 300 in the window, which is why the next case, without the clip, can be
         // seen.
         outer.setClipsToBounds(true);
         leaf.setFrame({250, 10, 20, 20});
       },
       false},
      {"out of that ancestor but it does not clip", [](View&, View&, View& leaf) { leaf.setFrame({250, 10, 20, 20}); }, true},
      {"moved out of the window", [](View&, View&, View& leaf) { leaf.setFrame({500, 10, 20, 20}); }, false},
      {"brought back by an ancestor's transform",
       [](View&, View& middle, View& leaf) {
         // An x of 500 is outside the window's 400. Scaled by half about the middle view's centre
         // it would come to 100 + 400 / 2 = 300, which is 350 in the window and inside again.
         leaf.setFrame({500, 10, 20, 20});
         middle.setTransform(AffineTransform::scale(0.5, 0.5));
       },
       true},
      {"pushed out of a clipping ancestor by a transform",
       [](View& outer, View& middle, View&) {
         outer.setClipsToBounds(true);
         // Moves the leaf from x 10 to 310, beyond the 200 of the clipping ancestor.
         middle.setTransform(AffineTransform::translation(300, 0));
       },
       false},
      {"squashed to nothing", [](View&, View&, View& leaf) { leaf.setFrame({10, 10, 0, 20}); }, false},
  };
  for (const auto& c : cases) {
    // Each case gets a new window and new views, so one arrangement cannot affect the next.
    auto window = Window::make({400, 400}, {}, clock);
    auto outer = View::make({50, 50, 200, 200});
    auto middle = View::make({0, 0, 200, 200});
    auto leaf = View::make({10, 10, 20, 20});
    window->addSubview(outer);
    outer->addSubview(middle);
    middle->addSubview(leaf);
    c.arrange(*outer, *middle, *leaf);
    EXPECT_EQ(DisplayLink::canBeSeen(*leaf), c.seen) << c.name;
  }
  EXPECT_FALSE(DisplayLink::canBeSeen(*box)) << "in no window";
}

TEST_F(AnimatorTest, PropertyAnimatorScrubsContinuesAndStops) {
  auto animator = ViewAnimator::make(clock, *root, AnimationMode::stepped);
  AnimationParameters p;
  p.duration = 1;
  p.timing = Timing::linear();
  PropertyAnimator slide(animator, p);
  std::vector<AnimatingPosition> ends;
  slide.addAnimations([&] { box->setCenter({450, 50}); });
  slide.addCompletion([&](AnimatingPosition at) { ends.push_back(at); });
  // Setting the fraction before any start puts the animation on hold at that point: a quarter of
  // the 400 from x 50 to 450 is 100, so x is 150.
  slide.setFractionComplete(0.25);
  EXPECT_DOUBLE_EQ(box->center().x, 150);
  clock.advance(0.5);
  EXPECT_DOUBLE_EQ(box->center().x, 150);  // paused while scrubbing
  slide.continueAnimation();
  // Three quarters of the one-second animation remain, so 0.8 s is enough to reach the end.
  clock.advance(0.8);
  EXPECT_EQ(box->center().x, 450);
  EXPECT_EQ(ends, (std::vector<AnimatingPosition>{AnimatingPosition::end}));

  PropertyAnimator fade(animator, p);
  fade.addAnimations([&] { box->setAlpha(0); });
  fade.addCompletion([&](AnimatingPosition at) { ends.push_back(at); });
  fade.startAnimation();
  clock.advance(0.5);
  // With false the animator stays in the stopped state until finishAnimation names the position
  // that the completion receives.
  fade.stopAnimation(false);
  EXPECT_EQ(fade.state(), AnimatingState::stopped);
  fade.finishAnimation(AnimatingPosition::current);
  EXPECT_EQ(ends.back(), AnimatingPosition::current);
  // The position current leaves the alpha where the stop caught it, near 0.5, instead of moving it
  // to 0 or back to 1.
  EXPECT_GT(box->alpha(), 0.3);
}

// One animator serves a series of motions: stopped without finishing, or run
// to its end, it takes new animations and plays only those.
TEST_F(AnimatorTest, AnInactivePropertyAnimatorIsReused) {
  auto animator = ViewAnimator::make(clock, *root, AnimationMode::stepped);
  AnimationParameters p;
  p.duration = 1;
  p.timing = Timing::linear();
  PropertyAnimator move(animator, p);
  move.addAnimations([&] { box->setCenter({450, 50}); });
  move.startAnimation();
  clock.advance(0.5);
  // With true the animator is inactive at once, with no finishAnimation to follow, and can take
  // new animations.
  move.stopAnimation(true);
  EXPECT_EQ(move.state(), AnimatingState::inactive);
  // Half of the way from 50 to 450 is about 250; the loose bounds only ask that it stopped well
  // between the ends.
  EXPECT_GT(box->center().x, 100);
  EXPECT_LT(box->center().x, 400);

  int ends = 0;
  // The return starts from where the stop left the box, and must not bring back the unfinished
  // motion to x 450.
  move.addAnimations([&] { box->setCenter({50, 50}); });
  move.addCompletion([&](AnimatingPosition) { ++ends; });
  move.startAnimation();
  clock.advance(1.1);
  EXPECT_EQ(box->center().x, 50);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(move.state(), AnimatingState::inactive);

  move.addAnimations([&] { box->setAlpha(0.5); });
  move.startAnimation();
  clock.advance(1.1);
  EXPECT_EQ(box->center().x, 50);  // the earlier motions are not played again
  EXPECT_DOUBLE_EQ(box->alpha(), 0.5);
  // The completion belonged to the motion it was added for, so the third run does not call it
  // again.
  EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace zorb::ui
