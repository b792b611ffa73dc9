// An animation after a block of changes visits only the views the block
// touched; it must start every view exactly where an animation that
// compares the whole tree before and after the block starts it. Checked
// against that whole-tree animation over random blocks (moves between
// parents, views leaving and coming back, views made in the block, views
// outside the animated tree), and for the property without a setter: the
// background colour.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/animation/view_animator.h"

namespace zorb::ui {
namespace {

struct Look {
  Rect bounds;
  Point center;
  double alpha;
  AffineTransform transform;
  std::optional<Color> background;
  bool operator==(const Look&) const = default;
};

Look lookOf(const View& v) { return {v.bounds(), v.center(), v.alpha(), v.transform(), v.backgroundColor()}; }

// A tree under `root` and a tree outside it, the same in every world made
// from the same seed; views are reached by their index in `views`.
struct World {
  ManualTimeline clock;
  std::shared_ptr<View> root = View::make({0, 0, 400, 400});
  std::shared_ptr<View> outside = View::make({0, 0, 100, 100});
  std::vector<std::shared_ptr<View>> views;

  World() {
    views = {root, outside};
    for (int i = 0; i < 24; ++i) {
      auto v = View::make({double(i), double(2 * i), 10.0 + i, 20.0 + i});
      // The first views hang under the root, the last ones outside.
      View& parent = i < 18 ? *views[static_cast<std::size_t>(i / 3 * 2) % views.size()] : *outside;
      parent.addSubview(v);
      views.push_back(v);
    }
    views[3]->setBackgroundColor(Color::white());
  }

  // One random change, the same in every world for the same draw.
  void change(std::mt19937& random) {
    auto pick = [&] { return views[2 + random() % (views.size() - 2)]; };
    const double x = double(random() % 200);
    switch (random() % 9) {
      case 0: pick()->setAlpha(x / 200); break;
      case 1: pick()->setFrame({x, x / 2, x + 5, 30}); break;
      case 2: pick()->setBackgroundColor(Color(x / 200, 0.5, 0.25, 1)); break;
      case 3: pick()->setTransform(AffineTransform::translation(x, 0)); break;
      case 4: pick()->removeFromSuperview(); break;
      case 5: {
        auto v = pick();
        auto to = views[random() % views.size()];
        if (v != to && !to->isDescendant(v.get())) to->addSubview(v);
        break;
      }
      case 6: {
        // A new view with a child, made inside the block.
        auto made = View::make({x, 0, 10, 10});
        made->addSubview(View::make({0, 0, 5, 5}));
        views[random() % views.size()]->addSubview(made);
        views.push_back(made);
        break;
      }
      case 7: {
        // A subtree leaves, a view below it changes, and it comes back.
        auto v = pick();
        View* parent = v->superview();
        if (!parent) break;
        v->removeFromSuperview();
        if (!v->subviews().empty()) v->subviews().front()->setAlpha(x / 400);
        parent->addSubview(v);
        break;
      }
      case 8: pick()->setCenter({x, x}); break;
    }
  }

  std::vector<Look> looks() const {
    std::vector<Look> out;
    for (const auto& v : views) out.push_back(lookOf(*v));
    return out;
  }
};

TEST(ViewAnimatorJournalTest, AnAnimationAfterABlockStartsEveryViewAsAWholeTreeComparisonDoes) {
  AnimationParameters p;
  p.duration = 1;
  p.timing = Timing::linear();
  for (unsigned seed = 1; seed <= 300; ++seed) {
    World whole, journal;
    auto wholeAnimator = ViewAnimator::make(whole.clock, *whole.root, AnimationMode::stepped);
    auto journalAnimator = ViewAnimator::make(journal.clock, *journal.root, AnimationMode::stepped);
    std::mt19937 a(seed), b(seed);
    const int changes = 1 + static_cast<int>(seed % 12);
    wholeAnimator->animate(p, [&] {
      for (int i = 0; i < changes; ++i) whole.change(a);
    });
    journalAnimator->animateAfter([&] {
      for (int i = 0; i < changes; ++i) journal.change(b);
    }, [&] { return std::optional<AnimationParameters>(p); });
    ASSERT_EQ(journalAnimator->records().back().changedProperties, wholeAnimator->records().back().changedProperties)
        << "seed " << seed;
    ASSERT_EQ(journal.looks(), whole.looks()) << "seed " << seed << ": the starting values";
    whole.clock.advance(0.5);
    journal.clock.advance(0.5);
    ASSERT_EQ(journal.looks(), whole.looks()) << "seed " << seed << ": halfway";
  }
}

TEST(ViewAnimatorJournalTest, ABackgroundColourSetInTheBlockAnimatesFromTheOldOne) {
  ManualTimeline clock;
  auto root = View::make({0, 0, 100, 100});
  auto box = View::make({0, 0, 10, 10});
  root->addSubview(box);
  box->setBackgroundColor(Color(0, 0, 0, 1));
  auto animator = ViewAnimator::make(clock, *root, AnimationMode::stepped);
  AnimationParameters p;
  p.duration = 1;
  p.timing = Timing::linear();
  animator->animateAfter([&] { box->setBackgroundColor(Color(1, 1, 1, 1)); },
                         [&] { return std::optional<AnimationParameters>(p); });
  EXPECT_EQ(box->backgroundColor(), Color(0, 0, 0, 1));
  clock.advance(0.5);
  ASSERT_TRUE(box->backgroundColor());
  EXPECT_NEAR(box->backgroundColor()->red(), 0.5, 0.05);
  clock.advance(1);
  EXPECT_EQ(box->backgroundColor(), Color(1, 1, 1, 1));

  // With no animation asked for, the changes stand and nothing is recorded.
  const std::size_t records = animator->records().size();
  EXPECT_FALSE(animator->animateAfter([&] { box->setBackgroundColor(std::nullopt); }, [] { return std::nullopt; }));
  EXPECT_FALSE(box->backgroundColor());
  EXPECT_EQ(animator->records().size(), records);
}

// A block that moved nothing (a tree evaluated again unchanged under an
// implicit spring) leaves nothing to wait for: its completion runs at once,
// in either mode, and no timer is left; one that moved something still
// completes at its end.
TEST(ViewAnimatorJournalTest, ABlockThatMovedNothingCompletesAtOnce) {
  for (AnimationMode mode : {AnimationMode::immediate, AnimationMode::stepped}) {
    ManualTimeline clock;
    auto root = View::make({0, 0, 100, 100});
    auto box = View::make({0, 0, 10, 10});
    root->addSubview(box);
    auto animator = ViewAnimator::make(clock, *root, mode);
    const auto spring = AnimationParameters::spring(0.5, 0.7);
    int done = 0;
    animator->animateAfter([&] { box->setFrame({0, 0, 10, 10}); }, [&] { return std::optional(spring); },
                           {}, [&](bool finished) { done += finished; });
    EXPECT_EQ(done, 0) << "it completes on the timeline, not inside the call";
    clock.advance(0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(clock.pendingCount(), 0u);

    animator->animateAfter([&] { box->setFrame({0, 0, 20, 10}); }, [&] { return std::optional(spring); },
                           {}, [&](bool finished) { done += finished; });
    clock.advance(0.1);
    EXPECT_EQ(done, 1) << "a block that moved a view waits for its animation";
    clock.advance(spring.effectiveDuration());
    EXPECT_EQ(done, 2);
  }
}

// A block that moved nothing and has no completion to run (a transcript
// scrolled to the bottom it is at) ends at once, in either mode, through
// either call, leaving the timeline no timer that would fire changing
// nothing; with a completion it still completes on the timeline.
TEST(ViewAnimatorJournalTest, ABlockThatMovedNothingWithNoCompletionLeavesNoTimer) {
  for (AnimationMode mode : {AnimationMode::immediate, AnimationMode::stepped}) {
    for (bool after : {false, true}) {
      SCOPED_TRACE(std::string(mode == AnimationMode::stepped ? "stepped" : "immediate") +
                   (after ? ", animateAfter" : ", animate"));
      ManualTimeline clock;
      auto root = View::make({0, 0, 100, 100});
      auto box = View::make({0, 0, 10, 10});
      root->addSubview(box);
      auto animator = ViewAnimator::make(clock, *root, mode);
      const AnimationParameters p{.duration = 0.3};
      auto still = [&] { box->setFrame({0, 0, 10, 10}); };
      if (after) {
        animator->animateAfter(still, [&] { return std::optional(p); });
      } else {
        animator->animate(p, still);
      }
      EXPECT_EQ(clock.pendingCount(), 0u);
      EXPECT_EQ(animator->runningCount(), 0u);
      ASSERT_FALSE(animator->records().empty());
      EXPECT_TRUE(animator->records().back().finished);

      int done = 0;
      animator->animate(p, still, [&](bool finished) { done += finished; });
      EXPECT_EQ(done, 0) << "a completion runs on the timeline, not inside the call";
      clock.advance(p.duration);
      EXPECT_EQ(done, 1);
    }
  }
}

}  // namespace
}  // namespace zorb::ui
