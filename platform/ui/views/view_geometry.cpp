#include "platform/ui/views/view_geometry.h"

#include <algorithm>
#include <utility>

#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/view_change_journal.h"

namespace zorb::ui {

const AffineTransform ViewGeometry::kIdentity;

View& ViewGeometry::self() { return static_cast<View&>(*this); }
const View& ViewGeometry::self() const { return static_cast<const View&>(*this); }

Rect ViewGeometry::frame() const {
  const UnitPoint anchor = self().layer().anchorPoint;
  Size s = bounds_.size;
  Rect local{-anchor.x * s.width, -anchor.y * s.height, s.width, s.height};
  if (transform_) local = transform_->apply(local);
  return local.offsetBy(center_.x, center_.y);
}

void ViewGeometry::setFrame(const Rect& f) {
  Rect r = f.standardized();
  Rect b = bounds_;
  b.size = r.size;
  setBounds(b);
  // Read after the new size: the view may have moved its anchor meanwhile.
  const UnitPoint anchor = std::as_const(self()).layer().anchorPoint;
  setCenter({r.origin.x + anchor.x * r.size.width, r.origin.y + anchor.y * r.size.height});
}

void ViewGeometry::noteMoved() {
  // A moved view may have moved into or out of an unsafe edge, and its
  // subviews with it (or, scrolled, within it): the next layout pass looks
  // at their safe areas. Not inside a superview with no unsafe edges when
  // it has no insets of its own either: then none of them has any but its
  // own, wherever they stand, and a ring pulsing by its transform would
  // otherwise send every pass down its whole chain of ancestors.
  const View* parent = self().superview();
  if (!parent || parent->unsafeEdgesReachSubviews() || !(self().additionalSafeAreaInsets() == EdgeInsets{})) {
    self().noteSubtreeChange();
  }
  noteGeometryChange();
  self().noteDrawingMove();
}

void ViewGeometry::setBounds(const Rect& b) {
  ZORB_ASSERT_UI_THREAD();
  if (b == bounds_) return;
  View& me = self();
  if (ViewChangeJournal::listening()) ViewChangeJournal::noteChange(me);
  Size oldSize = bounds_.size;
  bounds_ = b;
  noteMoved();
  if (oldSize != b.size) {
    me.setNeedsLayout();
    if (autoresizesSubviews_) {
      for (auto& s : me.subviews()) s->applyAutoresizing(oldSize, b.size);
    }
    me.boundsSizeDidChange(oldSize);
  }
}

void ViewGeometry::setCenter(Point c) {
  ZORB_ASSERT_UI_THREAD();
  const bool changed = !(c == center_);
  if (changed && ViewChangeJournal::listening()) ViewChangeJournal::noteChange(self());
  center_ = c;
  if (changed) noteMoved();
}

void ViewGeometry::setTransform(const AffineTransform& t) {
  ZORB_ASSERT_UI_THREAD();
  const bool changed = !(t == transform());
  if (changed && ViewChangeJournal::listening()) ViewChangeJournal::noteChange(self());
  if (t.isIdentity()) {
    transform_.reset();
  } else if (transform_) {
    *transform_ = t;
  } else {
    transform_ = std::make_unique<AffineTransform>(t);
  }
  if (changed) noteMoved();
}

void ViewGeometry::setAnchorPoint(UnitPoint p) {
  UnitPoint& anchor = self().layer().anchorPoint;
  const bool changed = !(p == anchor);
  anchor = p;
  if (changed) noteMoved();
}

void ViewGeometry::noteGeometryChange() {
  geometryMark_ = true;
  for (View* v = self().superview(); v && !v->geometryMark_; v = v->superview()) v->geometryMark_ = true;
}

// Autoresizing distributes the change of the superview's size among the
// flexible parts of each axis, in proportion to their current lengths (or
// equally when they are all zero). It works on the frame the view has
// without its transform, which stays on top: a view slid aside stays slid
// by as much.
void ViewGeometry::applyAutoresizing(Size oldSuper, Size newSuper) {
  if (autoresizingMask_ == Autoresizing::none) return;
  // The frame as it lies before the view's transform: a slid or scaled
  // view keeps its transform on top of the resized place.
  const UnitPoint anchor = std::as_const(self()).layer().anchorPoint;
  const Size size = bounds_.size;
  const Rect f{center_.x - anchor.x * size.width, center_.y - anchor.y * size.height, size.width, size.height};
  auto distribute = [](double delta, double lead, double length, double trail, bool fl, bool fw,
                       bool ft, double& outLead, double& outLength) {
    double total = (fl ? lead : 0) + (fw ? length : 0) + (ft ? trail : 0);
    int count = (fl ? 1 : 0) + (fw ? 1 : 0) + (ft ? 1 : 0);
    outLead = lead;
    outLength = length;
    if (count == 0) return;
    auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
    if (fl) outLead += share(lead);
    if (fw) outLength += share(length);
  };
  double x, w, y, h;
  distribute(newSuper.width - oldSuper.width, f.minX(), f.width(), oldSuper.width - f.maxX(),
             autoresizingMask_ & Autoresizing::flexibleLeftMargin,
             autoresizingMask_ & Autoresizing::flexibleWidth,
             autoresizingMask_ & Autoresizing::flexibleRightMargin, x, w);
  distribute(newSuper.height - oldSuper.height, f.minY(), f.height(), oldSuper.height - f.maxY(),
             autoresizingMask_ & Autoresizing::flexibleTopMargin,
             autoresizingMask_ & Autoresizing::flexibleHeight,
             autoresizingMask_ & Autoresizing::flexibleBottomMargin, y, h);
  setFrame({x, y, std::max(0.0, w), std::max(0.0, h)});
}

AffineTransform ViewGeometry::transformToRoot() const {
  AffineTransform t;
  for (const View* v = &self(); v->superview(); v = v->superview()) {
    const Rect& b = v->bounds_;
    const Size& s = b.size;
    const UnitPoint anchor = v->layer().anchorPoint;
    // Bounds coordinates -> anchor-relative -> transformed -> superview.
    AffineTransform step = AffineTransform::translation(-b.origin.x - anchor.x * s.width,
                                                        -b.origin.y - anchor.y * s.height)
                               .concatenating(v->transform())
                               .concatenating(AffineTransform::translation(v->center_.x, v->center_.y));
    t = t.concatenating(step);
  }
  return t;
}

Point ViewGeometry::convert(Point p, const View* to) const {
  Point inRoot = transformToRoot().apply(p);
  if (!to) return inRoot;
  return to->transformToRoot().inverted().apply(inRoot);
}

Point ViewGeometry::convertFrom(Point p, const View* from) const {
  Point inRoot = from ? from->transformToRoot().apply(p) : p;
  return transformToRoot().inverted().apply(inRoot);
}

Rect ViewGeometry::convert(const Rect& r, const View* to) const {
  AffineTransform t = transformToRoot();
  if (to) t = t.concatenating(to->transformToRoot().inverted());
  return t.apply(r);
}

Rect ViewGeometry::convertFrom(const Rect& r, const View* from) const {
  AffineTransform t = from ? from->transformToRoot() : AffineTransform::identity();
  t = t.concatenating(transformToRoot().inverted());
  return t.apply(r);
}

Rect ViewGeometry::drawnExtent() const {
  Rect extent = frame();
  for (const auto& sub : self().subviews()) {
    if (sub->isHidden()) continue;
    // From this view's bounds to its superview (untransformed placement).
    Rect r = sub->drawnExtent();
    Rect f = frame();
    extent = extent.unionWith(r.offsetBy(f.minX() - bounds_.minX(), f.minY() - bounds_.minY()));
  }
  return extent;
}

}  // namespace zorb::ui
