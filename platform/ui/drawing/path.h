// Path: a sequence of subpaths made of lines and quadratic and cubic Bézier
// curves, in points. Arcs, ellipses and rounded corners are stored as cubic
// curves, so every consumer handles just five element kinds.
//
// A value; any thread.
//
// Arcs follow the y-down convention of views: angles are measured from +x
// toward +y, and `clockwise` (as it looks on screen) means increasing angle.
// Rounded rectangles take circular corners or the platform's continuous
// ("squircle") corners; continuous corners spread over 1.52866 × radius
// along each edge, and when the rectangle is too small for that the corners
// become circular with the radius capped at half the shorter side.
//
//   Path p = Path::roundedRect({0, 0, 100, 44}, 12, CornerStyle::continuous);
//   Path arrow;
//   arrow.moveTo({0, 0});
//   arrow.addLineTo({10, 5});
//   arrow.addLineTo({0, 10});
//   arrow.closeSubpath();
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/core/affine_transform.h"

namespace zorb::ui {

enum class PathElementType { moveTo, lineTo, quadCurveTo, curveTo, closeSubpath };

struct PathElement {
  PathElementType type = PathElementType::moveTo;
  // moveTo/lineTo: {end}; quadCurveTo: {control, end}; curveTo: {c1, c2, end}.
  std::array<Point, 3> points{};

  Point end() const;
  bool operator==(const PathElement&) const = default;
};

enum class CornerStyle { circular, continuous };

enum class FillRule { nonZero, evenOdd };

class Path {
 public:
  Path() = default;

  static Path rect(const Rect& r);
  static Path roundedRect(const Rect& r, double cornerRadius,
                          CornerStyle style = CornerStyle::circular);
  static Path ellipse(const Rect& r);
  // A rounded rectangle whose radius is half its shorter side.
  static Path capsule(const Rect& r);
  // Reads SVG path data (the text of a `d` attribute) as SVGPath does
  // (svg_path.h): every command, elliptical arcs drawn as curves on their
  // ellipse. Reading never fails.
  static Path fromSvgData(std::string_view data);

  void moveTo(Point p);
  // Lines and curves from a path without a current point start at their
  // first point, as if moved there.
  void addLineTo(Point p);
  void addQuadCurveTo(Point end, Point control);
  void addCurveTo(Point end, Point control1, Point control2);
  // Joins the current point to the arc's start with a line, if there is one.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void addRect(const Rect& r);
  void addRoundedRect(const Rect& r, double cornerRadius,
                      CornerStyle style = CornerStyle::circular);
  void addEllipse(const Rect& r);
  void closeSubpath();
  void addPath(const Path& other, const AffineTransform& t = AffineTransform::identity());

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<PathElement>& elements() const { return elements_; }
  std::optional<Point> currentPoint() const { return current_; }

  // Box of all points, control points included (null for an empty path).
  Rect boundingBox() const;
  // Tight box of the drawn outline: curves contribute their extrema only.
  Rect pathBoundingBox() const;
  Path applying(const AffineTransform& t) const;
  // The part of the outline from fraction `from` to fraction `to` of its
  // length (both clamped to 0..1), as a shape's trim draws it: the whole
  // path unchanged for 0..1, an empty path when nothing is left; curves of
  // a partial trim are followed by short lines.
  Path trimmed(double from, double to) const;
  // Whether `p` is inside the filled path (curves flattened finely).
  bool contains(Point p, FillRule rule = FillRule::nonZero) const;

  bool operator==(const Path&) const = default;

 private:
  std::vector<PathElement> elements_;
  std::optional<Point> current_;
  std::optional<Point> subpathStart_;
};

}  // namespace zorb::ui
