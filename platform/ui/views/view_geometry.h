// ViewGeometry: where a view lies: its bounds, centre and transform (about
// the layer's anchor point), the frame derived from them, conversion of
// points and rectangles between views of one tree, and autoresizing, by
// which a frame follows the superview's size.
//
// Lives on the main loop (checked in builds with checks on), as a part of
// its View and never apart from it. Every change that moves the view marks
// it for the next layout pass and tells an active ViewChangeJournal.
//
//   card->setFrame({16, 100, 358, 120});
//   card->setTransform(AffineTransform::scale(0.9, 0.9));
//   Point p = card->convert(Point{0, 0}, root.get());
#pragma once

#include <memory>

#include "platform/ui/core/affine_transform.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/core/unit_point.h"

namespace zorb::ui {

class View;

// Autoresizing: which parts of the frame grow with the superview.
namespace Autoresizing {
inline constexpr unsigned none = 0;
inline constexpr unsigned flexibleLeftMargin = 1;
inline constexpr unsigned flexibleWidth = 2;
inline constexpr unsigned flexibleRightMargin = 4;
inline constexpr unsigned flexibleTopMargin = 8;
inline constexpr unsigned flexibleHeight = 16;
inline constexpr unsigned flexibleBottomMargin = 32;
}  // namespace Autoresizing

class ViewGeometry {
 public:
  ViewGeometry(const ViewGeometry&) = delete;
  ViewGeometry& operator=(const ViewGeometry&) = delete;

  // The frame in the superview's coordinates: the bounds placed by centre
  // and anchor point, then transformed (the bounding box when rotated).
  Rect frame() const;
  // Sets bounds size and centre so that the untransformed frame is `f`.
  void setFrame(const Rect& f);
  const Rect& bounds() const { return bounds_; }
  // A new size lays the view out again and resizes the subviews that
  // follow it (see autoresizingMask).
  void setBounds(const Rect& b);
  Point center() const { return center_; }
  void setCenter(Point c);
  const AffineTransform& transform() const { return transform_ ? *transform_ : kIdentity; }
  void setTransform(const AffineTransform& t);
  // Changes the anchor point and keeps the centre (so the frame moves).
  void setAnchorPoint(UnitPoint p);

  // Conversion between the bounds coordinates of any two views of one tree
  // (through scroll offsets and transforms). Null means the window.
  Point convert(Point p, const View* to) const;
  Point convertFrom(Point p, const View* from) const;
  Rect convert(const Rect& r, const View* to) const;
  Rect convertFrom(const Rect& r, const View* from) const;
  // The transform from this view's bounds coordinates to the root's.
  AffineTransform transformToRoot() const;
  // The frame united with the frames of every shown descendant, in the
  // superview's coordinates: all this view may draw (a mask's extent).
  Rect drawnExtent() const;

  // Which parts of the frame follow the superview's size (see
  // Autoresizing), and whether this view's subviews follow its own.
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool follow) { autoresizesSubviews_ = follow; }
  // Whether the constraint engine places this view by its frame, as
  // autoresizing does, rather than by constraints on it.
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMaskIntoConstraints_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
    translatesAutoresizingMaskIntoConstraints_ = translates;
  }

  // Whether this view or one below it changed its bounds, centre,
  // transform or anchor point (or joined a superview) since the mark was
  // last cleared on it. A layout that places a subtree clears the mark on
  // every view it placed and may skip a subtree whose mark is clear: its
  // views are where it left them.
  bool geometryChangedSinceMark() const { return geometryMark_; }
  void clearGeometryMark() { geometryMark_ = false; }

 protected:
  ViewGeometry() = default;
  ~ViewGeometry() = default;

 private:
  friend class View;
  friend class ViewHierarchy;

  View& self();
  const View& self() const;
  // Sets the mark on this view and its ancestors (see geometryChangedSinceMark).
  void noteGeometryChange();
  // What a geometry setter does after a change: the marks for the next pass.
  void noteMoved();
  // Autoresizing distributes the change of the superview's size among the
  // flexible parts of each axis.
  void applyAutoresizing(Size oldSuperSize, Size newSuperSize);

  static const AffineTransform kIdentity;

  // Read as views are placed and by walks past unsafe edges. What a
  // placement reads of a view (the bounds, the centre, whether there is a
  // transform, the marks and, in the layer that follows, the anchor point)
  // lies in as few lines as it can: a pass over a tree larger than the
  // caches reads each of them from memory for every view.
  bool geometryMark_ = true;
  Rect bounds_;
  Point center_;
  // Held apart, made when a transform other than the identity is set: few
  // views have one, and it would take most of a line of every view.
  std::unique_ptr<AffineTransform> transform_;
  unsigned autoresizingMask_ = Autoresizing::none;
  bool autoresizesSubviews_ = true;
  bool translatesAutoresizingMaskIntoConstraints_ = true;
};

}  // namespace zorb::ui
