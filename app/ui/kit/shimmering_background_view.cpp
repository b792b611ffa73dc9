/*
 * A gradient band waits just before the leading edge and is swept across by a translation, once
 * shortly after the start and then on each tick of a repeating timer. Layout sets the band's size
 * and resting place, and each sweep measures its distance from them. Starting and stopping are
 * guarded by one flag, and window changes pause or resume the timer.
 */
#include "app/ui/kit/shimmering_background_view.h"

#include <algorithm>

#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

namespace {

// A quarter of a 400-point side is 100 and stays; a side of 100 gives 25, raised to 50, and one of
// 1000 gives 250, cut to 200.
double clampBand(double v) { return std::clamp(v, 50.0, 200.0); }

}  // namespace

void animateSweep(ui::View& view, double duration, const std::function<void()>& changes) {
  ui::Window* window = view.window();
  if (!window) {
    changes();
    return;
  }
  auto animator = ui::ViewAnimator::make(window->timeline(), view);
  animator->animate({.duration = duration, .timing = ui::Timing::easeInOut()}, changes);
}

ShimmeringBackgroundView::ShimmeringBackgroundView(ui::Color color, GradientView::Axis axis, ui::Timeline& timeline)
    : gradient_(std::make_shared<GradientView>(color, axis)), axis_(axis), timeline_(timeline) {
  addSubview(gradient_);
}

void ShimmeringBackgroundView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  if (axis_ == GradientView::Axis::horizontal) {
    const double band = clampBand(0.25 * w);
    gradient_->setBounds({0, 0, band, h});
    // Centred one band width before the edge: a band of 100 rests from -150 to -50, fully out of
    // view.
    gradient_->setCenter({-band, h / 2});
  } else {
    const double band = clampBand(0.25 * h);
    gradient_->setBounds({0, 0, w, band});
    gradient_->setCenter({w / 2, -band});
  }
}

void ShimmeringBackgroundView::startShimmering() {
  if (isAnimating_) return;
  isAnimating_ = true;
  gradient_->setAlpha(1);
  if (timer_) timer_->invalidate();
  // The view owns the timer and the timer owns the block, so a strong pointer in it would keep the
  // view alive.
  std::weak_ptr<ui::View> weak = sharedSelf();
  timer_ = std::make_unique<RepeatingTimer>(
      timeline_, kInterval,
      [weak] {
        if (auto self = weak.lock()) static_cast<ShimmeringBackgroundView&>(*self).startShimmerAnimation();
      },
      this);
  auto strong = std::static_pointer_cast<ShimmeringBackgroundView>(sharedSelf());
  // The timer's first tick comes a full interval after it is made, so the first sweep is posted
  // separately.
  timeline_.post(kFirstSweepDelay, [strong] { strong->startShimmerAnimation(); });
}

void ShimmeringBackgroundView::didMoveToWindow() {
  View::didMoveToWindow();
  // There is a timer only while shimmering, so a view that is not started ignores window changes.
  if (!timer_) return;
  window() ? timer_->resume() : timer_->pause();
}

void ShimmeringBackgroundView::stopShimmering() {
  if (!isAnimating_) return;
  isAnimating_ = false;
  if (timer_) timer_->invalidate();
  timer_.reset();
  gradient_->setAlpha(0);
}

void ShimmeringBackgroundView::startShimmerAnimation() {
  // Clearing the last sweep's translation puts the band back at its resting place, or this sweep
  // would have no distance to cover.
  gradient_->setTransform(ui::AffineTransform{});
  const double w = bounds().width();
  const double h = bounds().height();
  auto band = gradient_;
  if (axis_ == GradientView::Axis::horizontal) {
    // The distance ends with the band just past the far edge: at width 400 and band 100, dx is
    // 550, the centre goes from -100 to 450 and the band's near side stops at 400.
    const double dx = w + 1.5 * band->bounds().width();
    animateSweep(*band, kHorizontalSweep, [band, dx] { band->setTransform(ui::AffineTransform::translation(dx, 0)); });
  } else {
    const double dy = h + 1.5 * band->bounds().height();
    animateSweep(*band, kVerticalSweep, [band, dy] { band->setTransform(ui::AffineTransform::translation(0, dy)); });
  }
}

}  // namespace zorb::appui
