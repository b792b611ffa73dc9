/*
 * Builds the pill once in the constructor, pins it after the overlay first gets a superview, and
 * then controls visibility with two fades on one lazily made animator. The two meet in
 * showGeneration_: a show raises it, and a hide's completion compares it with the value read when
 * that hide began. A new text reaches the pill's width through its intrinsic size, so show has to
 * invalidate that size after setting the label.
 */
#include "app/imagegen/viewer/loading_overlay_view.h"

#include "platform/ui/animation/view_animator.h"
#include "platform/ui/layout/layout_constraint.h"

namespace zorb::imagegen {

namespace {

// The pill: as wide as its spinner and label with their gaps, so the width
// follows the text in the overlay's own layout pass.
class Pill : public ui::View {
 public:
  std::string className() const override { return "View"; }
  ui::Size intrinsicContentSize() const override {
    // setupViews adds the spinner first and the label second, so index 1 is the label; with fewer
    // subviews there is no text to measure.
    if (subviews().size() < 2) return View::intrinsicContentSize();
    // A label 80 wide gives 8 + 17 + 8 + 80 + 6 = 119. The terms mirror the constants in
    // didMoveToSuperview, so change both together.
    return {8 + 17 + 8 + subviews()[1]->intrinsicContentSize().width + 6, ui::kNoIntrinsicMetric};
  }
};

}  // namespace

LoadingOverlayView::LoadingOverlayView(ui::Timeline& timeline, const ui::Rect& frame)
    : View(frame),
      timeline_(timeline),
      pill_(std::make_shared<Pill>()),
      spinner_(std::make_shared<CustomSpinnerView>()),
      label_(std::make_shared<ui::Label>()) {
  setupViews();
}

void LoadingOverlayView::setupViews() {
  setBackgroundColor(ui::Color::clear());
  setHidden(true);
  pill_->setBackgroundColor(ui::Color::black().withAlphaComponent(0.7));
  pill_->layer().cornerRadius = 12;
  label_->setText(kDefaultText);  // shown during an upload
  label_->textColor = ui::Color::white();
  label_->setFont(ui::Font::systemFont(16, ui::FontWeight::medium));
  addSubview(pill_);
  pill_->addSubview(spinner_);
  pill_->addSubview(label_);
  for (ui::View* v : {pill_.get(), static_cast<ui::View*>(spinner_.get()), static_cast<ui::View*>(label_.get())}) {
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
  }
}

void LoadingOverlayView::didMoveToSuperview() {
  View::didMoveToSuperview();
  // Constraints hold their views weakly, so they wait until the overlay is
  // owned (it is, once it has a superview).
  if (constraintsActive_ || !superview()) return;
  // Never cleared: the constraints tie the overlay to its own subviews, so they need no second set
  // after a move to another superview.
  constraintsActive_ = true;
  ui::LayoutConstraint::activate({
      pill_->trailingAnchor().constraintEqualTo(trailingAnchor(), -8),
      pill_->bottomAnchor().constraintEqualTo(bottomAnchor(), -8),
      pill_->heightAnchor().constraintEqualToConstant(36),
      spinner_->leadingAnchor().constraintEqualTo(pill_->leadingAnchor(), 8),
      spinner_->centerYAnchor().constraintEqualTo(pill_->centerYAnchor()),
      spinner_->widthAnchor().constraintEqualToConstant(17),
      spinner_->heightAnchor().constraintEqualToConstant(17),
      label_->leadingAnchor().constraintEqualTo(spinner_->trailingAnchor(), 8),
      label_->trailingAnchor().constraintEqualTo(pill_->trailingAnchor(), -6),
      label_->centerYAnchor().constraintEqualTo(pill_->centerYAnchor()),
  });
}

ui::ViewAnimator& LoadingOverlayView::animator() {
  if (!animator_) animator_ = ui::ViewAnimator::make(timeline_, *this);
  return *animator_;
}

void LoadingOverlayView::show(const std::string& text) {
  ++showGeneration_;
  label_->setText(text);
  pill_->invalidateIntrinsicContentSize();
  // Restarts from zero even when a fade-out is half done.
  setAlpha(0);
  setHidden(false);
  animator().animate({.duration = kFadeDuration}, [this] { setAlpha(1); });
}

void LoadingOverlayView::hide() {
  // With the count at 1, a show during the fade makes it 2; the completion finds 2 != 1 and leaves
  // the overlay visible.
  const unsigned generation = showGeneration_;
  std::weak_ptr<LoadingOverlayView> weak = std::static_pointer_cast<LoadingOverlayView>(sharedSelf());
  animator().animate({.duration = kFadeDuration}, [this] { setAlpha(0); },
                [weak, generation](bool) {
                  auto self = weak.lock();
                  if (self && self->showGeneration_ == generation) self->setHidden(true);
                });
}

}  // namespace zorb::imagegen
