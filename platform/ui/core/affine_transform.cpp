/*
 * Implements the arithmetic for row-vector transforms. The builder methods create an elementary
 * step and put it in front through `concatenating`, while the inverse and the rectangle mapping
 * build on the determinant and on point mapping.
 */
#include "platform/ui/core/affine_transform.h"

#include <algorithm>
#include <cmath>

namespace zorb::ui {

AffineTransform AffineTransform::rotation(double radians) {
  double s = std::sin(radians);
  double co = std::cos(radians);
  return {co, s, -s, co, 0, 0};
}

AffineTransform AffineTransform::concatenating(const AffineTransform& n) const {
  return {a * n.a + b * n.c,        a * n.b + b * n.d,        c * n.a + d * n.c,
          c * n.b + d * n.d,        tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

AffineTransform AffineTransform::translatedBy(double x, double y) const {
  return translation(x, y).concatenating(*this);
}

AffineTransform AffineTransform::scaledBy(double sx, double sy) const {
  return scale(sx, sy).concatenating(*this);
}

AffineTransform AffineTransform::rotatedBy(double radians) const {
  return rotation(radians).concatenating(*this);
}

std::optional<AffineTransform> AffineTransform::inverse() const {
  double det = determinant();
  // An overflowed or NaN determinant is treated like zero, since dividing by it would give
  // meaningless entries.
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  AffineTransform r{d / det, -b / det, -c / det, a / det, 0, 0};
  // The offset is run through the already inverted linear part and negated: scale (2, 4) with
  // offset (6, 8) inverts to scale (0.5, 0.25) with offset (-3, -2).
  r.tx = -(tx * r.a + ty * r.c);
  r.ty = -(tx * r.b + ty * r.d);
  return r;
}

AffineTransform AffineTransform::inverted() const { return inverse().value_or(*this); }

Point AffineTransform::apply(Point p) const {
  return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::apply(Size s) const {
  return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::apply(const Rect& r) const {
  if (r.isNull()) return r;
  Point corners[] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                     apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
  // Rotation can reorder the corners, so all four are compared: {0, 0, 4, 2} turned a quarter
  // becomes about {-2, 0, 2, 4}.
  double x1 = corners[0].x, x2 = corners[0].x, y1 = corners[0].y, y2 = corners[0].y;
  for (const Point& p : corners) {
    x1 = std::min(x1, p.x);
    x2 = std::max(x2, p.x);
    y1 = std::min(y1, p.y);
    y2 = std::max(y2, p.y);
  }
  return {x1, y1, x2 - x1, y2 - y1};
}

}  // namespace zorb::ui
