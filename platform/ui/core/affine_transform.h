// AffineTransform: a 2-D affine transform in the platform's row-vector form
//
//   [x' y' 1] = [x y 1] * | a  b  0 |
//                         | c  d  0 |
//                         | tx ty 1 |
//
// A plain value; any thread. `a.concatenating(b)` applies `a` first, then `b`.
// The builder methods (`translatedBy`, `scaledBy`, `rotatedBy`) put the new
// step before the existing transform, as the platform's do, so
// identity().translatedBy(10, 0).scaledBy(2, 2) maps (1, 0) to (12, 0).
//
//   auto t = AffineTransform::scale(2, 2).concatenating(AffineTransform::translation(5, 0));
//   t.apply(Point{1, 1});  // {7, 2}
#pragma once

#include <optional>

#include "platform/ui/core/rect.h"

namespace zorb::ui {

struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static constexpr AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Rotation by `radians`; positive turns +x toward +y (clockwise on a y-down screen).
  static AffineTransform rotation(double radians);

  bool isIdentity() const { return *this == identity(); }
  double determinant() const { return a * d - b * c; }

  // This transform followed by `next`.
  AffineTransform concatenating(const AffineTransform& next) const;
  AffineTransform translatedBy(double x, double y) const;
  AffineTransform scaledBy(double sx, double sy) const;
  AffineTransform rotatedBy(double radians) const;
  // The inverse, or nothing when the transform is singular.
  std::optional<AffineTransform> inverse() const;
  // The inverse, or this transform unchanged when it is singular (the
  // platform's rule).
  AffineTransform inverted() const;

  Point apply(Point p) const;
  // Sizes ignore the translation.
  Size apply(Size s) const;
  // Bounding box of the four transformed corners.
  Rect apply(const Rect& r) const;

  bool operator==(const AffineTransform&) const = default;
};

}  // namespace zorb::ui
