/*
 * Draws the bubble through a custom-shape subview whose path, colours and line width are all set
 * during layout. The radii and base colours are plain fields, so writing one does not ask for
 * layout: the new value is drawn at the next pass.
 */
#include "app/ui/kit/uneven_rounded_rectangle_view.h"

#include <algorithm>
#include <numbers>

#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_view.h"

namespace zorb::appui {

UnevenRoundedRectangleView::UnevenRoundedRectangleView()
    : baseStrokeBorderColor(ui::Color::system(ui::SystemColor::label)), shape_(std::make_shared<ui::ShapeView>()) {
  // Keeps the backing shape from taking touches meant for the bubble.
  shape_->setUserInteractionEnabled(false);
  shape_->shape().kind = ui::ShapeKind::custom;
  insertSubview(shape_, 0);
}

ui::Path UnevenRoundedRectangleView::outline(const ui::Rect& r, double tl, double tr, double br, double bl) {
  // A 320 by 40 rectangle gives a limit of 20, so a radius of 24 becomes 20 and one of 12 stays.
  // The floor of zero keeps the clamps' upper bound from falling below their lower one.
  const double limit = std::max(0.0, std::min(r.width(), r.height()) / 2);
  tl = std::clamp(tl, 0.0, limit);
  tr = std::clamp(tr, 0.0, limit);
  br = std::clamp(br, 0.0, limit);
  bl = std::clamp(bl, 0.0, limit);
  constexpr double pi = std::numbers::pi;
  ui::Path p;
  p.moveTo({r.minX() + tl, r.minY()});
  p.addLineTo({r.maxX() - tr, r.minY()});
  // Each arc starts where the preceding edge ended, here at the top of the corner's circle, and
  // ends where the next edge begins. A zero radius skips the arc and leaves a square corner.
  if (tr > 0) p.addArc({r.maxX() - tr, r.minY() + tr}, tr, -pi / 2, 0, true);
  p.addLineTo({r.maxX(), r.maxY() - br});
  if (br > 0) p.addArc({r.maxX() - br, r.maxY() - br}, br, 0, pi / 2, true);
  p.addLineTo({r.minX() + bl, r.maxY()});
  if (bl > 0) p.addArc({r.minX() + bl, r.maxY() - bl}, bl, pi / 2, pi, true);
  p.addLineTo({r.minX(), r.minY() + tl});
  if (tl > 0) p.addArc({r.minX() + tl, r.minY() + tl}, tl, pi, 3 * pi / 2, true);
  p.closeSubpath();
  return p;
}

void UnevenRoundedRectangleView::layoutSubviews() {
  View::layoutSubviews();
  const bool dark = traitCollection().isDark();
  const ui::Rect b{0, 0, bounds().width(), bounds().height()};
  shape_->setFrame(b);
  shape_->shape().path = std::make_shared<const ui::Path>(outline(b, topLeading, topTrailing, bottomTrailing, bottomLeading));
  shape_->fillColor = baseFillColor.withAlphaComponent(dark ? 0.1 : 0.5);
  shape_->strokeColor = baseStrokeBorderColor.withAlphaComponent(dark ? 0.05 : 0.1);
  shape_->lineWidth = dark ? 2 : 0.75;
}

void UnevenRoundedRectangleView::traitCollectionDidChange(const ui::TraitCollection& previous) {
  View::traitCollectionDidChange(previous);
  // Opacity and line width depend on the appearance but are chosen only in layout.
  setNeedsLayout();
}

}  // namespace zorb::appui
