/*
 * Draws a still track and a quarter arc, and turns the arc by rotating the container around it.
 * `layoutSubviews` rebuilds both paths from the current bounds, while `step` changes only the
 * container's transform, so a frame of the animation needs no new path. The display link that
 * calls `step` is made the first time the view is in a window and kept from then on.
 */
#include "app/markdown/content/circular_progress_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/markdown/content/content_colors.h"
#include "platform/ui/core/affine_transform.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/window.h"

namespace zorb::markdown {

namespace {
constexpr double kPi = std::numbers::pi;
}

std::shared_ptr<CircularProgressView> CircularProgressView::make(const ui::Rect& frame) {
  return std::make_shared<CircularProgressView>(frame);
}

CircularProgressView::CircularProgressView(const ui::Rect& frame)
    : View(frame),
      track_(std::make_shared<ui::ShapeView>()),
      rotationContainer_(ui::View::make()),
      inner_(ui::View::make()),
      arc_(std::make_shared<ui::ShapeView>()) {
  track_->strokeColor = content_colors::label().withAlphaComponent(0.5);
  track_->lineWidth = kLineWidth;
  arc_->strokeColor = content_colors::label();
  // The round caps reach half the line width, 1.5 points, past each end of the arc.
  arc_->strokeStyle = ui::StrokeStyle{.lineWidth = kLineWidth, .lineCap = ui::LineCap::round};
  track_->setUserInteractionEnabled(false);
  track_->shape().kind = ui::ShapeKind::custom;
  arc_->shape().kind = ui::ShapeKind::custom;
  arc_->setUserInteractionEnabled(false);
  addSubview(track_);
  // The arc sits in `inner_`, inside the rotating container, while the track is a direct child of
  // the view and stays still.
  rotationContainer_->addSubview(inner_);
  addSubview(rotationContainer_);
  inner_->addSubview(arc_);
}

void CircularProgressView::layoutSubviews() {
  View::layoutSubviews();
  const ui::Rect b{0, 0, bounds().width(), bounds().height()};
  // Bounds and centre are set instead of a frame because this container carries the rotation from
  // `step`, and layout can run in the middle of a turn.
  rotationContainer_->setBounds(b);
  rotationContainer_->setCenter({b.width() / 2, b.height() / 2});
  inner_->setFrame(b);
  track_->setFrame(b);
  arc_->setFrame(b);
  const ui::Point centre{b.width() / 2, b.height() / 2};
  // Half the line width is taken off so that the stroke stays inside the view: a 26-point box
  // gives 13 - 1.5 = 11.5, and the stroke covers radii 10 to 13.
  const double radius = std::min(b.width(), b.height()) / 2 - kLineWidth / 2;
  ui::Path track = ui::Path::ellipse({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
  ui::Path arc;
  // Runs from the top of the circle to its right side; in a 26-point box that is from (13, 1.5) to
  // (24.5, 13).
  arc.addArc(centre, radius, -kPi / 2, 0, true);
  track_->shape().path = std::make_shared<const ui::Path>(track);
  arc_->shape().path = std::make_shared<const ui::Path>(arc);
}

void CircularProgressView::didMoveToWindow() {
  View::didMoveToWindow();
  if (link_) {
    // Back in a window: it turns again once it is seen there.
    link_->lookAgain();
    return;
  }
  if (!window()) return;
  // The view owns `link_`, so a strong pointer held by the link would form a cycle and keep both
  // alive.
  std::weak_ptr<CircularProgressView> weak = std::static_pointer_cast<CircularProgressView>(sharedSelf());
  link_ = ui::DisplayLink::make<CircularProgressView>(window()->timeline(), weak,
                                                      [](CircularProgressView& v, double now) { v.step(now); });
  // A ring hidden (a finished artifact's card keeps it) or scrolled away
  // turns no frames.
  link_->runWhileSeen(sharedSelf());
  // Started only after `runWhileSeen`, so the link is already limited to visible time when it
  // begins.
  link_->start();
}

void CircularProgressView::step(double now) {
  // The angle comes from the time itself, not from a running sum, so dropped frames don't slow the
  // turn. At now = 1.5 the remainder is 0.3, half a period, which gives π.
  rotation_ = std::fmod(now, kPeriod) / kPeriod * 2 * kPi;
  rotationContainer_->setTransform(ui::AffineTransform::rotation(rotation_));
}

void CircularProgressView::traitCollectionDidChange(const ui::TraitCollection& previous) {
  View::traitCollectionDidChange(previous);
  // The strokes are assigned again with the constructor's colours; the two places have to agree.
  track_->strokeColor = content_colors::label().withAlphaComponent(0.5);
  arc_->strokeColor = content_colors::label();
}

}  // namespace zorb::markdown
