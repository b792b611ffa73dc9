/*
 * Draws progress as a white bar over a half-transparent grey track. Layout stretches the track
 * across the view but keeps the bar's current width, so how far the bar reaches is decided in
 * setProgress. Each call there compares the new fraction with the last one to choose between an
 * animated and an immediate move.
 */
#include "app/imagegen/viewer/lumora_progress_view.h"

namespace zorb::imagegen {

LumoraProgressView::LumoraProgressView(ui::Timeline& timeline, const ui::Rect& frame)
    : View(frame), timeline_(timeline), container_(ui::View::make()), bar_(ui::View::make()) {
  container_->setBackgroundColor(ui::Color::system(ui::SystemColor::systemGray).withAlphaComponent(0.5));
  bar_->setBackgroundColor(ui::Color::white().withAlphaComponent(0.75));
  container_->addSubview(bar_);
  addSubview(container_);
  setHidden(true);
}

const std::shared_ptr<ui::ViewAnimator>& LumoraProgressView::animator() {
  if (!animator_) animator_ = ui::ViewAnimator::make(timeline_, *this);
  return animator_;
}

void LumoraProgressView::layoutSubviews() {
  View::layoutSubviews();
  container_->setFrame(bounds());
  bar_->setFrame({0, 0, bar_->bounds().width(), 4});
}

void LumoraProgressView::setProgress(double progress) {
  const double width = container_->bounds().width();
  // The track's width is the full scale and is set by layout, so a layout has to come first: 390
  // points at 0.25 give a bar 97.5 wide.
  const ui::Rect target{0, 0, width * progress, bounds().height()};
  // A repeated value counts as not forward and takes the immediate branch.
  if (progress > currentProgress_) {
    // A spring of mass 0.25, stiffness 300 and damping 50, from rest.
    ui::AnimationParameters spring;
    spring.timing = ui::Timing::springTiming({.mass = 0.25, .stiffness = 300, .damping = 50, .initialVelocity = 0});
    spring.duration = 0;
    std::weak_ptr<ui::View> weakBar = bar_;
    animator()->animate(spring, [weakBar, target] {
      if (auto bar = weakBar.lock()) bar->setFrame(target);
    });
  } else {
    bar_->setFrame(target);
  }
  currentProgress_ = progress;
}

}  // namespace zorb::imagegen
