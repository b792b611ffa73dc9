/*
 * Draws the arc once and then turns it by setting a transform on each tick of a display link. The
 * constructor builds the shape and records the animation's values; the link waits for the first
 * window, whose timeline it needs. Each step reads the recorded values back, so the speed and
 * range are set in one place.
 */
#include "app/imagegen/viewer/custom_spinner_view.h"

#include <cmath>
#include <numbers>

#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

namespace {
constexpr double kPi = std::numbers::pi;
}

CustomSpinnerView::CustomSpinnerView(const ui::Rect& frame)
    : View(frame), circle_(std::make_shared<ui::ShapeView>()) {
  setupSpinner();
}

void CustomSpinnerView::setupSpinner() {
  // Replaces the size of the frame passed in, so the view is 20 by 20 whatever the caller gave.
  setBounds({0, 0, kSide, kSide});
  ui::Path arc;
  // The path is the whole circle, from the top round to the top again; trimming it at 0.2 leaves
  // the visible 72 degrees.
  arc.addArc({kSide / 2, kSide / 2}, kRadius, -kPi / 2, 3 * kPi / 2, true);
  circle_->shape().kind = ui::ShapeKind::custom;
  circle_->shape().path = std::make_shared<const ui::Path>(arc);
  circle_->shape().trimFrom = 0;
  circle_->shape().trimTo = kStrokeEnd;
  circle_->fillColor = ui::Color::clear();
  circle_->strokeColor = ui::Color::white();
  circle_->strokeStyle = ui::StrokeStyle{.lineWidth = 2, .lineCap = ui::LineCap::round};
  circle_->setUserInteractionEnabled(false);
  circle_->setFrame({0, 0, kSide, kSide});
  addSubview(circle_);
  animations_["rotationAnimation"] = {.keyPath = "transform.rotation.z",
                                      .fromValue = 0,
                                      .toValue = 2 * kPi,
                                      .duration = 1,
                                      .repeatsForever = true,
                                      .removedOnCompletion = false};
}

void CustomSpinnerView::didMoveToWindow() {
  View::didMoveToWindow();
  // This also runs when the view leaves its window, where there is no timeline to use. An existing
  // link is kept, so a view that moves in and out does not end up with two.
  if (!window() || link_) return;
  std::weak_ptr<CustomSpinnerView> weak = std::static_pointer_cast<CustomSpinnerView>(sharedSelf());
  link_ = ui::DisplayLink::make<CustomSpinnerView>(window()->timeline(), weak,
                                                   [](CustomSpinnerView& v, double now) { v.step(now); });
  // Under the hidden overlay (or otherwise out of sight) the arc draws
  // nothing: it turns only while it can be seen, so a viewer at rest asks
  // for no frames.
  link_->runWhileSeen(weak);
  link_->start();
}

void CustomSpinnerView::step(double now) {
  const auto& turn = animations_.at("rotationAnimation");
  // The angle comes from the time itself, not from a count of steps, so skipped frames do not slow
  // the turn. At 12.25 the remainder is 0.25 of a 1-second turn, which gives π/2.
  rotation_ = turn.fromValue + std::fmod(now, turn.duration) / turn.duration * (turn.toValue - turn.fromValue);
  circle_->setTransform(ui::AffineTransform::rotation(rotation_));
}

}  // namespace zorb::imagegen
