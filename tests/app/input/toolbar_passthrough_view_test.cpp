/*
 * Checks which touches the toolbar overlay takes and which fall through it, and how the background
 * circles move. The fixture puts one small button in a screen-sized root view, and the test edits
 * the shared view model between hit tests, so the answers must follow the model's state at the
 * time of the touch. The circles are computed from a time and a size passed in, so no timer is
 * involved.
 */
#include "app/input/toolbar_passthrough_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/input/animated_blurred_circles.h"

namespace zorb::input {
namespace {

class ToolbarPassthroughViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_->setFrame({0, 0, 390, 844});
    button_->setFrame({20, 760, 36, 36});
    root_->addSubview(button_);
  }
  std::shared_ptr<ToolbarViewModel> toolbar_ = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  std::shared_ptr<ToolbarPassthroughView> root_ = std::make_shared<ToolbarPassthroughView>(toolbar_);
  std::shared_ptr<ui::View> button_ = std::make_shared<ui::View>(ui::Rect{});
};

TEST_F(ToolbarPassthroughViewTest, TouchesReachTheToolbarOnlyInsideItsRegionsAndNeverWhileDisabled) {
  // No regions: everything falls through, the toolbar's own controls too.
  EXPECT_EQ(root_->hitTest({30, 770}), nullptr);

  // The region spans x 10 to 380 and y 740 to 820: (30, 770) is in it and on the button, (300,
  // 800) is in it beside the button, and (200, 400) is above it.
  toolbar_->toolbarAllowHitTest["ToolbarInputView"] = {10, 740, 370, 80};
  EXPECT_EQ(root_->hitTest({30, 770}), button_.get());
  // Inside the region but on no control: the toolbar's root takes it.
  EXPECT_EQ(root_->hitTest({300, 800}), root_.get());
  EXPECT_EQ(root_->hitTest({200, 400}), nullptr);

  // The region is still registered here, so the miss comes from the disabled flag alone.
  toolbar_->setDisabled(true);
  EXPECT_EQ(root_->hitTest({30, 770}), nullptr);
  toolbar_->setDisabled(false);
  toolbar_->toolbarAllowHitTest.erase("ToolbarInputView");
  EXPECT_EQ(root_->hitTest({30, 770}), nullptr);
}

TEST(AnimatedBlurredCirclesTest, PositionsFollowTheClockAndRepeatWithEachCirclesPeriod) {
  const auto at0 = AnimatedBlurredCircles::circles(0, 390, 844, false);
  ASSERT_EQ(at0.size(), 6u);
  // Circle 1 at t = 0: angle 0, radius 117, centre (39 + 58.5, 759.6).
  EXPECT_NEAR(at0[0].radius, 117, 1e-9);
  EXPECT_NEAR(at0[0].centre.x, 39 + 58.5, 1e-9);
  EXPECT_NEAR(at0[0].centre.y, 0.9 * 844, 1e-9);
  for (std::size_t i = 0; i < 6; ++i) {
    // One period moves the angle by a full turn; abs keeps it positive whatever the sign of the
    // multiplier.
    const double period = 2 * std::numbers::pi / std::abs(AnimatedBlurredCircles::kItems[i].multiplier);
    const auto later = AnimatedBlurredCircles::circles(period, 390, 844, false)[i];
    EXPECT_NEAR(later.centre.x, at0[i].centre.x, 1e-6) << i;
    EXPECT_NEAR(later.centre.y, at0[i].centre.y, 1e-6) << i;
  }
  // Adjusted components are not clamped.
  EXPECT_NEAR(at0[2].blue, 1.2, 1e-12);
  EXPECT_NEAR(at0[4].red, -0.2, 1e-12);
  EXPECT_NEAR(AnimatedBlurredCircles::circles(0, 390, 844, true)[0].green, 160.0 / 255, 1e-12);
}

}  // namespace
}  // namespace zorb::input
