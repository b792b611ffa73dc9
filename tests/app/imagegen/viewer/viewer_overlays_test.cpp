// The upload overlay with its spinner, and the container that passes touches
// through beside its subviews.
#include <gtest/gtest.h>

#include <numbers>

#include "app/imagegen/viewer/loading_overlay_view.h"
#include "app/imagegen/viewer/passthrough_only_hit_subviews_view.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {
namespace {

// The timeline is driven by hand, so fades and turns advance by exact amounts. It is declared
// first because the window and the overlay are built on it and must be destroyed before it.
class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = ui::Window::make({390, 844}, {}, timeline_);
    overlay_ = std::make_shared<LoadingOverlayView>(timeline_, ui::Rect{0, 100, 390, 400});
    window_->addSubview(overlay_);
    window_->layoutIfNeeded();
  }
  ui::ManualTimeline timeline_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<LoadingOverlayView> overlay_;
};

TEST_F(OverlayTest, StartsHiddenAndShowsItsTextInABottomRightPill) {
  EXPECT_TRUE(overlay_->isHidden());
  EXPECT_EQ(overlay_->label()->text(), "Uploading...");
  overlay_->show("Starting video...");
  overlay_->layoutIfNeeded();
  EXPECT_FALSE(overlay_->isHidden());
  EXPECT_EQ(overlay_->alpha(), 1);
  EXPECT_EQ(overlay_->label()->text(), "Starting video...");
  // The frame is in the overlay's own coordinates, so the bottom edge is measured from its height
  // of 400 and not from its place 100 points down the window.
  const ui::Rect pill = overlay_->pillContainer()->frame();
  EXPECT_DOUBLE_EQ(pill.maxX(), 390 - 8);
  EXPECT_DOUBLE_EQ(pill.maxY(), 400 - 8);
  EXPECT_DOUBLE_EQ(pill.height(), 36);
  const ui::Rect spinner = overlay_->spinner()->frame();
  // Centred vertically in the pill: (36 - 17) / 2 = 9.5.
  EXPECT_EQ(spinner, (ui::Rect{8, (36 - 17) / 2.0, 17, 17}));
  const ui::Rect label = overlay_->label()->frame();
  EXPECT_DOUBLE_EQ(label.minX(), spinner.maxX() + 8);
  // Across the pill: 8 of margin, 17 of spinner, 8 of gap, the label, then 6, so the pill is 39
  // points wider than its text.
  EXPECT_DOUBLE_EQ(pill.width(), label.maxX() + 6);  // the width follows the text
  EXPECT_NEAR(label.width(), overlay_->label()->intrinsicContentSize().width, 0.5);
}

// A hide takes effect at the end of its fade, so a show that arrives meanwhile must also cancel
// that ending. Otherwise the overlay would vanish a moment after it was shown again.
TEST_F(OverlayTest, AHideEndsHiddenUnlessAShowCameAfterIt) {
  overlay_->hide();  // already hidden: stays hidden
  timeline_.advance(1);
  EXPECT_TRUE(overlay_->isHidden());

  overlay_->show("Uploading...");
  overlay_->hide();
  EXPECT_FALSE(overlay_->isHidden());  // still fading
  // The extra 0.05 carries the clock past the end of the fade, so the check does not fall on the
  // boundary itself.
  timeline_.advance(LoadingOverlayView::kFadeDuration + 0.05);
  EXPECT_TRUE(overlay_->isHidden());

  overlay_->show("Uploading...");
  overlay_->hide();
  overlay_->show("Uploading...");  // during the fade
  timeline_.advance(1);
  EXPECT_FALSE(overlay_->isHidden());
  EXPECT_EQ(overlay_->alpha(), 1);
}

TEST_F(OverlayTest, SpinnerDrawsAFifthOfA20PointCircleAndTurnsOnceASecond) {
  const CustomSpinnerView& spinner = *overlay_->spinner();
  const ui::ShapeView& arc = spinner.circleLayer();
  EXPECT_EQ(arc.frame(), (ui::Rect{0, 0, 20, 20}));  // not centred in the 17-point frame
  ASSERT_TRUE(arc.shape().path);
  // The box is that of the whole circle, before trimming: from 2 to 18 in a 20-point layer, so 16
  // points across.
  const ui::Rect box = arc.shape().path->boundingBox();
  EXPECT_NEAR(box.minX(), 2, 0.01);
  EXPECT_NEAR(box.maxY(), 18, 0.01);
  EXPECT_EQ(arc.shape().trimTo, 0.2);
  ASSERT_TRUE(arc.strokeStyle);
  EXPECT_EQ(arc.strokeStyle->lineCap, ui::LineCap::round);
  EXPECT_EQ(arc.strokeStyle->lineWidth, 2);
  const LayerAnimation& turn = spinner.animations().at("rotationAnimation");
  EXPECT_EQ(turn.keyPath, "transform.rotation.z");
  EXPECT_EQ(turn.duration, 1);
  EXPECT_TRUE(turn.repeatsForever);
  EXPECT_FALSE(turn.removedOnCompletion);
  // Hidden it turns no frames; shown it turns in step with the clock, as
  // if it had turned all along.
  timeline_.advance(10.25);
  // No turning while hidden, although the clock has moved on by 10.25 seconds.
  EXPECT_EQ(spinner.rotation(), 0);
  overlay_->show("Uploading...");
  window_->layoutIfNeeded();
  timeline_.advance(10);
  // The clock now stands at 20.25 seconds. At one turn a second, the last quarter gives pi / 2. A
  // spinner that began counting at show() would have made ten whole turns and stand near 0, which
  // the tolerance of 0.15 would not accept.
  EXPECT_NEAR(spinner.rotation(), std::numbers::pi / 2, 0.15);
}

// A null result lets the touch go on to whatever lies behind the container. A hidden subview still
// claims its area: the view itself is passed over, and the container takes the touch in its place.
TEST(PassthroughOnlyHitSubviewsViewTest, OnlySubviewBoundsTakeTouches) {
  auto container = std::make_shared<PassthroughOnlyHitSubviewsView>(ui::Rect{0, 0, 390, 100});
  auto button = ui::View::make({10, 40, 44, 44});
  auto hidden = ui::View::make({300, 40, 44, 44});
  hidden->setHidden(true);
  container->addSubview(button);
  container->addSubview(hidden);
  const struct {
    const char* name;
    ui::Point point;
    ui::View* expected;
  } cases[] = {
      {"inside the button", {20, 50}, button.get()},
      {"beside every subview", {200, 50}, nullptr},
      {"inside a hidden subview: the container itself", {310, 50}, container.get()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(container->hitTest(c.point), c.expected);
  }
}

}  // namespace
}  // namespace zorb::imagegen
