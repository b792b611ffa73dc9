// Rect: an origin and a size, with the geometry rules of the platform's
// rectangle type.
//
// A plain value; any thread. Width and height may be negative; the min/mid/max
// accessors and the operations below work on the standardized rectangle, so
// {10, 10, -5, -5} covers x 5..10. The null rectangle (`Rect::null()`, origin
// at +infinity) is what an empty intersection gives; it is empty, unions
// ignore it and every other operation keeps it null.
//
//   Rect r{0, 0, 100, 40};
//   r.insetBy(10, 5);          // {10, 5, 80, 30}
//   r.intersection({90, 0, 50, 50});  // {90, 0, 10, 40}
#pragma once

#include <utility>

#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/point.h"
#include "platform/ui/core/size.h"

namespace zorb::ui {

enum class RectEdge { minX, minY, maxX, maxY };

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double width, double height)
      : origin{x, y}, size{width, height} {}

  static constexpr Rect zero() { return {}; }
  static Rect null();
  static Rect infinite();

  double minX() const;
  double midX() const;
  double maxX() const;
  double minY() const;
  double midY() const;
  double maxY() const;
  // Absolute extents, as the platform reports them.
  double width() const;
  double height() const;
  Point center() const { return {midX(), midY()}; }

  bool isNull() const;
  bool isInfinite() const;
  // Null, or zero width or height.
  bool isEmpty() const;

  // Same area with non-negative width and height.
  Rect standardized() const;
  // Shrinks (positive) or grows (negative) each side; a rectangle that would
  // get a negative width or height becomes null.
  Rect insetBy(double dx, double dy) const;
  Rect offsetBy(double dx, double dy) const;
  // Moves the edges inward by `insets` without standardizing or clamping,
  // as the platform's inset-by-edge-insets does.
  Rect inset(const EdgeInsets& insets) const;
  // Smallest rectangle containing both; null operands are ignored.
  Rect unionWith(const Rect& other) const;
  // Overlap of both, null when they do not meet; rectangles that only share
  // an edge give a zero-width (or zero-height) rectangle on that edge.
  Rect intersection(const Rect& other) const;
  // Smallest rectangle with integral edges that contains this one.
  Rect integral() const;
  // Splits off a slice of `amount` from `edge`; returns {slice, remainder}.
  std::pair<Rect, Rect> divided(double amount, RectEdge edge) const;

  // True when the intersection has a positive area.
  bool intersects(const Rect& other) const;
  // Half-open: the min edges are inside, the max edges outside.
  bool contains(Point p) const;
  bool contains(const Rect& other) const;

  bool operator==(const Rect&) const = default;
};

}  // namespace zorb::ui
