#include "app/imagegen/library/image_placeholder_animation_view.h"

#include <cmath>

#include "platform/ui/views/window.h"

namespace zorb::imagegen {

namespace {
// The pulse changes slowly: 30 steps a second are smooth enough.
constexpr double kPulseFramesPerSecond = 30;
}  // namespace

ImagePlaceholderAnimationView::ImagePlaceholderAnimationView(const ui::Rect& frame)
    : View(frame), surface_(std::make_shared<ui::View>()) {
  setUserInteractionEnabled(false);
  surface_->setUserInteractionEnabled(false);
  surface_->setBackgroundColor(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.09));
  surface_->setAlpha(0);
  addSubview(surface_);
  startAnimating();
}

double ImagePlaceholderAnimationView::pulseOpacity(double elapsed) {
  const double t = std::fmod(std::max(0.0, elapsed), 2 * kPulseDuration);
  return t <= kPulseDuration ? t / kPulseDuration : (2 * kPulseDuration - t) / kPulseDuration;
}

void ImagePlaceholderAnimationView::startAnimating() {
  if (link_) link_->invalidate();
  link_.reset();
  start_.reset();
  surface_->setAlpha(pulsing_ ? 0 : kStillOpacity);
  ui::Window* w = window();
  if (!w || !shown_ || !pulsing_) return;
  start_ = w->timeline().now();
  std::weak_ptr<ImagePlaceholderAnimationView> weak =
      std::static_pointer_cast<ImagePlaceholderAnimationView>(sharedSelf());
  link_ = ui::DisplayLink::make<ImagePlaceholderAnimationView>(
      w->timeline(), weak, [](ImagePlaceholderAnimationView& v, double now) { v.step(now); }, kPulseFramesPerSecond);
  // Out of sight (scrolled away, under a transparent or hidden owner, on a
  // page aside) the pulse draws nothing: it asks for frames only while the
  // view can be seen, and takes up its phase from the start when it can.
  link_->runWhileSeen(weak);
  link_->start();
}

void ImagePlaceholderAnimationView::setShown(bool shown) {
  setAlpha(shown ? 1 : 0);
  if (shown == shown_) return;
  shown_ = shown;
  if (shown) {
    startAnimating();
  } else if (link_) {
    link_->invalidate();
    link_.reset();
  }
}

void ImagePlaceholderAnimationView::setPulsing(bool pulsing) {
  if (pulsing == pulsing_) return;
  pulsing_ = pulsing;
  startAnimating();
}

void ImagePlaceholderAnimationView::step(double now) {
  if (start_) surface_->setAlpha(pulseOpacity(now - *start_));
}

void ImagePlaceholderAnimationView::layoutSubviews() {
  View::layoutSubviews();
  surface_->setFrame(bounds());
}

void ImagePlaceholderAnimationView::didMoveToWindow() {
  View::didMoveToWindow();
  if (window()) {
    startAnimating();
  } else if (link_) {
    link_->invalidate();
    link_.reset();
  }
}

}  // namespace zorb::imagegen
