/*
 * Computes rectangle geometry from a stored origin and signed size. The min and max accessors sort
 * the two edges of each axis, and most operations build on them, so a negative size needs no
 * special case. Operations that could disturb a null rectangle test for it first and return null()
 * afresh. offsetBy and inset work on the stored fields instead and keep the sign of the size.
 */
#include "platform/ui/core/rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorb::ui {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
}  // namespace

Rect Rect::null() { return {kInf, kInf, 0, 0}; }
// Half of the largest double on either side of zero keeps both edges and the width finite; a span
// from -kMax to kMax would overflow.
Rect Rect::infinite() { return {-kMax / 2, -kMax / 2, kMax, kMax}; }

double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
// Needs no sorting of edges: {10, 10, -5, -5} gives 10 - 2.5 = 7.5, the middle of 5..10.
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }
double Rect::midY() const { return origin.y + size.height / 2; }
double Rect::width() const { return std::abs(size.width); }
double Rect::height() const { return std::abs(size.height); }

// Only origin.x decides, so the size and origin.y of a null rectangle carry no meaning.
bool Rect::isNull() const { return std::isinf(origin.x) && origin.x > 0; }
bool Rect::isInfinite() const { return *this == infinite(); }
bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

Rect Rect::standardized() const {
  if (isNull()) return null();
  return {minX(), minY(), width(), height()};
}

Rect Rect::insetBy(double dx, double dy) const {
  if (isNull()) return null();
  Rect s = standardized();
  double w = s.size.width - 2 * dx;
  double h = s.size.height - 2 * dy;
  // Exactly zero is kept: a width of 10 inset by 5 leaves an empty rectangle that still has a
  // position, while 6 gives -2 and so null.
  if (w < 0 || h < 0) return null();
  return {s.origin.x + dx, s.origin.y + dy, w, h};
}

Rect Rect::offsetBy(double dx, double dy) const {
  if (isNull()) return null();
  return {origin.x + dx, origin.y + dy, size.width, size.height};
}

Rect Rect::inset(const EdgeInsets& in) const {
  return {origin.x + in.left, origin.y + in.top, size.width - in.left - in.right,
          size.height - in.top - in.bottom};
}

// Only null is skipped. An empty rectangle still counts by its position: {0, 0, 0, 0} with {10,
// 10, 5, 5} gives {0, 0, 15, 15}.
Rect Rect::unionWith(const Rect& other) const {
  if (isNull()) return other.standardized();
  if (other.isNull()) return standardized();
  double x1 = std::min(minX(), other.minX());
  double y1 = std::min(minY(), other.minY());
  double x2 = std::max(maxX(), other.maxX());
  double y2 = std::max(maxY(), other.maxY());
  return {x1, y1, x2 - x1, y2 - y1};
}

Rect Rect::intersection(const Rect& other) const {
  if (isNull() || other.isNull()) return null();
  double x1 = std::max(minX(), other.minX());
  double y1 = std::max(minY(), other.minY());
  double x2 = std::min(maxX(), other.maxX());
  double y2 = std::min(maxY(), other.maxY());
  // The strict comparison lets touching edges through as an empty, non-null result, which
  // intersects() then reports as false.
  if (x1 > x2 || y1 > y2) return null();
  return {x1, y1, x2 - x1, y2 - y1};
}

// Rounds edges, not the size: {0.5, 0.5, 1, 1} covers 0.5..1.5 and becomes {0, 0, 2, 2}.
Rect Rect::integral() const {
  if (isNull()) return null();
  double x1 = std::floor(minX());
  double y1 = std::floor(minY());
  double x2 = std::ceil(maxX());
  double y2 = std::ceil(maxY());
  return {x1, y1, x2 - x1, y2 - y1};
}

std::pair<Rect, Rect> Rect::divided(double amount, RectEdge edge) const {
  if (isNull()) return {null(), null()};
  Rect s = standardized();
  // Standardizing first keeps the upper bound non-negative, as std::clamp needs. An amount beyond
  // the extent takes the whole rectangle and leaves an empty remainder.
  amount = std::clamp(amount, 0.0, (edge == RectEdge::minX || edge == RectEdge::maxX)
                                       ? s.size.width
                                       : s.size.height);
  switch (edge) {
    case RectEdge::minX:
      return {{s.origin.x, s.origin.y, amount, s.size.height},
              {s.origin.x + amount, s.origin.y, s.size.width - amount, s.size.height}};
    case RectEdge::maxX:
      // For {0, 0, 100, 40} and 30, the slice is {70, 0, 30, 40} and the remainder {0, 0, 70, 40}.
      return {{s.maxX() - amount, s.origin.y, amount, s.size.height},
              {s.origin.x, s.origin.y, s.size.width - amount, s.size.height}};
    case RectEdge::minY:
      return {{s.origin.x, s.origin.y, s.size.width, amount},
              {s.origin.x, s.origin.y + amount, s.size.width, s.size.height - amount}};
    case RectEdge::maxY:
      return {{s.origin.x, s.maxY() - amount, s.size.width, amount},
              {s.origin.x, s.origin.y, s.size.width, s.size.height - amount}};
  }
  return {null(), null()};
}

bool Rect::intersects(const Rect& other) const { return !intersection(other).isEmpty(); }

bool Rect::contains(Point p) const {
  if (isEmpty()) return false;
  return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const {
  if (isNull() || other.isNull() || isEmpty()) return false;
  // Max edges are inclusive here, unlike for points, so a non-empty rectangle contains itself.
  return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
         other.maxY() <= maxY();
}

}  // namespace zorb::ui
