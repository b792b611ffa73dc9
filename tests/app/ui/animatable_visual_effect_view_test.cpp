/*
 * Drives the blur backdrop on the test app's clock and checks that its strength springs to a
 * target held between 0 and 1. Display frames must stop once the spring arrives or the view goes
 * away, and a new blur style must keep the strength. Tests advance the clock by 0.05 seconds to
 * look at a spring in motion and by 2 seconds to let it rest.
 */
#include "app/ui/animatable_visual_effect_view.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

// The backdrop over a whole screen, on the test app's clock.
class EffectViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto root = std::make_shared<ui::ViewController>();
    app.setRoot(root);
    root->view()->addSubview(backdrop);
    backdrop->setFrame(root->view()->bounds());
    // This layout pass gives the inner effect view the backdrop's bounds, which the first test
    // compares.
    app.layout();
  }
  ui::TestApp app;
  std::shared_ptr<AnimatableVisualEffectView> backdrop = std::make_shared<AnimatableVisualEffectView>();
};

TEST_F(EffectViewTest, StartsInvisibleWithoutStrengthAndLetsTouchesThrough) {
  EXPECT_EQ(backdrop->alpha(), 0);
  EXPECT_EQ(backdrop->fraction(), 0);
  // The backdrop covers the screen, so taking touches would block everything beneath it.
  EXPECT_FALSE(backdrop->isUserInteractionEnabled());
  EXPECT_EQ(backdrop->effectView().frame(), backdrop->bounds());
  EXPECT_EQ(backdrop->blurEffect().style, ui::BlurStyle::systemThinMaterial);
}

TEST_F(EffectViewTest, TargetsOutsideTheRangeSpringToItsEnds) {
  static const struct {
    // Each case starts where the last one rested, so the second springs from 1 down to 0. The
    // value on the way must stay in range too, not just the end.
    double target, rests;
  } cases[] = {{2, 1}, {-1, 0}, {0.3, 0.3}};
  for (const auto& c : cases) {
    backdrop->animateFraction(c.target);
    app.advance(0.05);
    const double midway = backdrop->fraction();
    app.advance(2);
    EXPECT_DOUBLE_EQ(backdrop->fraction(), c.rests) << c.target;
    EXPECT_DOUBLE_EQ(backdrop->effectView().effectFraction, c.rests) << c.target;
    EXPECT_GE(midway, 0);
    EXPECT_LE(midway, 1);
  }
}

TEST_F(EffectViewTest, RetargetingARunningSpringKeepsItsValueAndLink) {
  backdrop->animateFraction(0.08);
  app.advance(0.05);
  const auto* link = backdrop->springAnimator()->displayLink().get();
  const double before = backdrop->fraction();
  ASSERT_GT(before, 0);
  ASSERT_LT(before, 0.08);
  backdrop->animateFraction(0.3);
  EXPECT_DOUBLE_EQ(backdrop->fraction(), before);  // no jump
  // The same link shows that the running spring was given a new target rather than replaced.
  EXPECT_EQ(backdrop->springAnimator()->displayLink().get(), link);
  app.advance(1.0 / 60);
  EXPECT_GT(backdrop->fraction(), before);
  app.advance(2);
  EXPECT_DOUBLE_EQ(backdrop->fraction(), 0.3);
}

// Once the spring lands nothing asks for frames; the next strength asked
// for springs there again.
TEST_F(EffectViewTest, AnArrivedSpringAsksForNoFramesAndTheNextOneRunsAgain) {
  // Each target differs from the one before, so every round needs a fresh run, also back down to
  // 0.
  for (const double target : {0.3, 0.0, 0.08}) {
    SCOPED_TRACE(target);
    backdrop->animateFraction(target);
    app.advance(0.05);
    EXPECT_GT(app.clock().pendingCount(), 0u) << "the spring runs";
    app.advance(2);
    EXPECT_DOUBLE_EQ(backdrop->fraction(), target);
    EXPECT_EQ(app.clock().pendingCount(), 0u) << "frames asked for once the spring arrived";
  }
}

TEST_F(EffectViewTest, AViewThatGoesMidSpringStopsItsLink) {
  backdrop->animateFraction(1);
  app.advance(0.05);
  // The test's own pointer keeps the link alive, so it can still be asked after the view is gone.
  auto link = backdrop->springAnimator()->displayLink();
  ASSERT_TRUE(link && link->isRunning());
  backdrop->removeFromSuperview();
  // The superview held one reference and the fixture holds the other; the view is destroyed only
  // when both are gone.
  backdrop.reset();
  EXPECT_FALSE(link->isRunning());
  app.advance(1);  // no frame reaches the view that went
}

TEST_F(EffectViewTest, ANewBlurStyleKeepsTheStrengthAnEqualOneChangesNothing) {
  backdrop->animateFraction(0.08);
  app.advance(2);
  const auto* animator = backdrop->animator();
  // This equals the effect the view started with, so the animator stays. A different style makes a
  // new animator, which has to take over the strength of 0.08.
  backdrop->setBlurEffect({ui::BlurStyle::systemThinMaterial, false});
  EXPECT_EQ(backdrop->animator(), animator);
  backdrop->setBlurEffect({ui::BlurStyle::dark, false});
  EXPECT_NE(backdrop->animator(), animator);
  EXPECT_DOUBLE_EQ(backdrop->fraction(), 0.08);
  ASSERT_TRUE(backdrop->effectView().effect);
  EXPECT_EQ(backdrop->effectView().effect->style, ui::BlurStyle::dark);

  backdrop->maxEffectPercentage = 0.5;  // read only by callers
  app.advance(1);
  EXPECT_DOUBLE_EQ(backdrop->fraction(), 0.08);
}

}  // namespace
}  // namespace zorb::appui
