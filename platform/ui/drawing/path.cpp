/*
 * Builds outlines as a list of elements and answers questions about them: bounds, transformed
 * copies and hit tests. The shape builders come down to moveTo, addLineTo, addCurveTo and
 * closeSubpath, which append an element and keep current_ and subpathStart_ in step with it. The
 * queries walk the list in order with a running point, since an element stores its own points but
 * not where it begins. Bounds find the turning points of curves from their derivative, while
 * contains replaces curves with short chords.
 */
#include "platform/ui/drawing/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorb::ui {

namespace {

constexpr double kKappa = 0.5522847498307936;  // 4/3 (sqrt(2) - 1)
constexpr double kTwoPi = 2 * std::numbers::pi;

// Continuous-corner outline: offsets from the corner, in radii, back along
// the incoming edge (first) and along the outgoing edge (second).
constexpr double kContinuousExtent = 1.52866483;
// Ten points: the end of the straight edge, then three cubics of two controls and an end each.
// Entry i mirrors entry 9 - i, which keeps the corner symmetric about its diagonal. The first
// value has to equal kContinuousExtent, which decides whether the corner fits.
constexpr double kContinuous[10][2] = {
    {1.52866483, 0},          {1.08849296, 0},          {0.86840694, 0},
    {0.63149379, 0.07491139}, {0.37282383, 0.16905956}, {0.16905956, 0.37282383},
    {0.07491139, 0.63149379}, {0, 0.86840694},          {0, 1.08849296},
    {0, 1.52866483}};

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

Point cubicAt(Point p0, Point c1, Point c2, Point p1, double t) {
  double u = 1 - t;
  return {u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p1.x,
          u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p1.y};
}

Point quadAt(Point p0, Point c, Point p1, double t) {
  return lerp(lerp(p0, c, t), lerp(c, p1, t), t);
}

// Roots in (0, 1) of the derivative of a cubic Bézier along one axis.
std::vector<double> cubicExtrema(double p0, double c1, double c2, double p1) {
  // The derivative is 3(a t² + b t + c); the factor 3 does not move the roots and is dropped. For
  // 0, 1, 1, 0 this gives a = 0, b = -2, c = 1, so the linear branch returns t = 0.5.
  double a = -p0 + 3 * c1 - 3 * c2 + p1;
  double b = 2 * (p0 - 2 * c1 + c2);
  double c = c1 - p0;
  std::vector<double> out;
  auto keep = [&](double t) {
    if (t > 0 && t < 1) out.push_back(t);
  };
  // Without a square term the quadratic formula would divide by zero. If b vanishes too, the slope
  // is constant and there is no turning point to report.
  if (std::abs(a) < 1e-12) {
    if (std::abs(b) > 1e-12) keep(-c / b);
    return out;
  }
  double disc = b * b - 4 * a * c;
  if (disc < 0) return out;
  double s = std::sqrt(disc);
  keep((-b + s) / (2 * a));
  keep((-b - s) / (2 * a));
  return out;
}

struct Box {
  // Starts inside out, so the first point added sets all four sides, and a box that got no point
  // is still recognisable in rect(). A single point gives a box of zero size, not a null one.
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  void add(Point p) {
    x1 = std::min(x1, p.x);
    y1 = std::min(y1, p.y);
    x2 = std::max(x2, p.x);
    y2 = std::max(y2, p.y);
  }
  Rect rect() const { return x1 > x2 ? Rect::null() : Rect{x1, y1, x2 - x1, y2 - y1}; }
};

}  // namespace

Point PathElement::end() const {
  switch (type) {
    case PathElementType::moveTo:
    case PathElementType::lineTo:
      return points[0];
    case PathElementType::quadCurveTo:
      return points[1];
    case PathElementType::curveTo:
      return points[2];
    // Closing stores no point, so the result is a default Point and not the start of the subpath;
    // a caller that needs that has to track it.
    case PathElementType::closeSubpath:
      break;
  }
  return {};
}

Path Path::rect(const Rect& r) {
  Path p;
  p.addRect(r);
  return p;
}

Path Path::roundedRect(const Rect& r, double radius, CornerStyle style) {
  Path p;
  p.addRoundedRect(r, radius, style);
  return p;
}

Path Path::ellipse(const Rect& r) {
  Path p;
  p.addEllipse(r);
  return p;
}

Path Path::capsule(const Rect& r) {
  // Standardized before measuring, because a negative width or height would make the radius
  // negative and addRoundedRect would then draw square corners.
  Rect s = r.standardized();
  return roundedRect(s, std::min(s.width(), s.height()) / 2, CornerStyle::circular);
}

void Path::moveTo(Point p) {
  elements_.push_back({PathElementType::moveTo, {p}});
  current_ = p;
  subpathStart_ = p;
}

void Path::addLineTo(Point p) {
  if (!current_) {
    moveTo(p);
    return;
  }
  elements_.push_back({PathElementType::lineTo, {p}});
  current_ = p;
}

void Path::addQuadCurveTo(Point end, Point control) {
  if (!current_) moveTo(control);
  elements_.push_back({PathElementType::quadCurveTo, {control, end}});
  current_ = end;
}

void Path::addCurveTo(Point end, Point c1, Point c2) {
  if (!current_) moveTo(c1);
  elements_.push_back({PathElementType::curveTo, {c1, c2, end}});
  current_ = end;
}

void Path::addArc(Point c, double r, double start, double end, bool clockwise) {
  // The sweep is brought to the sign of the requested direction by whole turns. Clockwise from 0
  // to -π/2 becomes 3π/2, the long way round; equal angles leave 0, which adds no curve. The clamp
  // limits the arc to one full turn.
  double sweep = end - start;
  if (clockwise) {
    while (sweep < 0) sweep += kTwoPi;
  } else {
    while (sweep > 0) sweep -= kTwoPi;
  }
  sweep = std::clamp(sweep, -kTwoPi, kTwoPi);
  Point first{c.x + r * std::cos(start), c.y + r * std::sin(start)};
  if (current_) {
    addLineTo(first);
  } else {
    moveTo(first);
  }
  // One cubic covers at most a quarter turn, which keeps the error small. The 1e-9 stops rounding
  // noise from turning an exact quarter into two segments: 3π/2 gives 3, and 100 degrees gives 2.
  int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  double step = sweep / segments;
  // Control distance, in radii, for an arc of this step; a quarter turn gives 0.5523, the same as
  // kKappa. It is negative for a counterclockwise step, which turns the tangents below the right
  // way without a separate case.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  double a0 = start;
  for (int i = 0; i < segments && sweep != 0; ++i) {
    double a1 = a0 + step;
    Point p0{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    Point p1{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    Point c1{p0.x - k * r * std::sin(a0), p0.y + k * r * std::cos(a0)};
    Point c2{p1.x + k * r * std::sin(a1), p1.y - k * r * std::cos(a1)};
    addCurveTo(p1, c1, c2);
    a0 = a1;
  }
}

void Path::addRect(const Rect& rect) {
  // Rectangles, rounded rectangles and ellipses all run clockwise on screen. One inside another in
  // the same path therefore winds to 2 and stays filled under nonZero; only evenOdd makes it a
  // hole.
  Rect r = rect.standardized();
  moveTo({r.minX(), r.minY()});
  addLineTo({r.maxX(), r.minY()});
  addLineTo({r.maxX(), r.maxY()});
  addLineTo({r.minX(), r.maxY()});
  closeSubpath();
}

void Path::addRoundedRect(const Rect& rect, double radius, CornerStyle style) {
  Rect r = rect.standardized();
  double limit = std::min(r.width(), r.height()) / 2;
  radius = std::max(0.0, radius);
  if (radius <= 0 || r.isEmpty()) {
    addRect(r);
    return;
  }
  // In a 100 × 44 rectangle the limit is 22. Radius 12 needs 18.3 along each edge and stays
  // continuous, 16 would need 24.5 and turns circular with its radius kept, and 30 turns circular
  // and is cut to 22.
  bool continuous = style == CornerStyle::continuous && radius * kContinuousExtent <= limit;
  if (!continuous) radius = std::min(radius, limit);
  // Corners clockwise from top-right: the corner point, the incoming edge
  // direction u and the outgoing edge direction v.
  struct Corner {
    Point c;
    Point u, v;
  } corners[4] = {
      {{r.maxX(), r.minY()}, {1, 0}, {0, 1}},
      {{r.maxX(), r.maxY()}, {0, 1}, {-1, 0}},
      {{r.minX(), r.maxY()}, {-1, 0}, {0, -1}},
      {{r.minX(), r.minY()}, {0, -1}, {1, 0}},
  };
  // Maps a corner offset in radii to a point: `back` goes against the incoming edge, `along`
  // follows the outgoing one. For the top-right corner of {0, 0, 100, 44} with radius 12, at(k, 1,
  // 0) is (88, 0) and at(k, 0, 1) is (100, 12).
  auto at = [&](const Corner& k, double back, double along) {
    return Point{k.c.x - back * radius * k.u.x + along * radius * k.v.x,
                 k.c.y - back * radius * k.u.y + along * radius * k.v.y};
  };
  for (int i = 0; i < 4; ++i) {
    const Corner& k = corners[i];
    if (continuous) {
      Point start = at(k, kContinuous[0][0], kContinuous[0][1]);
      // The outline begins where the last corner, top-left, will end, so the line to the first
      // corner is the whole straight part of the top edge and the final close has no length left
      // to cover.
      if (i == 0) {
        moveTo(at(corners[3], kContinuous[9][0], kContinuous[9][1]));
      }
      addLineTo(start);
      // Takes the table three points at a time from entry 1: two controls, then the end.
      // addCurveTo wants the end first, hence the order s + 2, s, s + 1.
      for (int s = 1; s < 10; s += 3) {
        addCurveTo(at(k, kContinuous[s + 2][0], kContinuous[s + 2][1]),
                   at(k, kContinuous[s][0], kContinuous[s][1]),
                   at(k, kContinuous[s + 1][0], kContinuous[s + 1][1]));
      }
    } else {
      if (i == 0) moveTo(at(corners[3], 0, 1));
      addLineTo(at(k, 1, 0));
      addCurveTo(at(k, 0, 1), at(k, 1 - kKappa, 0), at(k, 0, 1 - kKappa));
    }
  }
  closeSubpath();
}

void Path::addEllipse(const Rect& rect) {
  Rect r = rect.standardized();
  double rx = r.width() / 2, ry = r.height() / 2;
  double cx = r.midX(), cy = r.midY();
  double kx = rx * kKappa, ky = ry * kKappa;
  moveTo({cx + rx, cy});
  addCurveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
  addCurveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
  addCurveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
  addCurveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
  closeSubpath();
}

void Path::closeSubpath() {
  // Without a current point there is nothing to close. Afterwards the current point is the start
  // of the subpath, so a line added next leaves from there without a move of its own.
  if (!current_) return;
  elements_.push_back({PathElementType::closeSubpath, {}});
  current_ = subpathStart_;
}

void Path::addPath(const Path& other, const AffineTransform& t) {
  for (const PathElement& e : other.elements_) {
    // Works on a copy and rebuilds through the public methods, which keeps current_ and
    // subpathStart_ right. It also leaves unused point slots at their default; equality compares
    // all three slots, so transformed leftovers there would make equal outlines differ.
    PathElement m = e;
    for (Point& p : m.points) p = t.apply(p);
    switch (m.type) {
      case PathElementType::moveTo:
        moveTo(m.points[0]);
        break;
      case PathElementType::lineTo:
        addLineTo(m.points[0]);
        break;
      case PathElementType::quadCurveTo:
        // Elements store controls before the end, while the methods take the end first.
        addQuadCurveTo(m.points[1], m.points[0]);
        break;
      case PathElementType::curveTo:
        addCurveTo(m.points[2], m.points[0], m.points[1]);
        break;
      case PathElementType::closeSubpath:
        closeSubpath();
        break;
    }
  }
}

Rect Path::boundingBox() const {
  Box box;
  for (const PathElement& e : elements_) {
    int n = e.type == PathElementType::curveTo       ? 3
            : e.type == PathElementType::quadCurveTo ? 2
            : e.type == PathElementType::closeSubpath ? 0
                                                      : 1;
    for (int i = 0; i < n; ++i) box.add(e.points[i]);
  }
  return box.rect();
}

Rect Path::pathBoundingBox() const {
  Box box;
  Point cur;
  for (const PathElement& e : elements_) {
    switch (e.type) {
      case PathElementType::moveTo:
      case PathElementType::lineTo:
        box.add(e.points[0]);
        cur = e.points[0];
        break;
      case PathElementType::quadCurveTo: {
        box.add(e.points[1]);
        for (int axis = 0; axis < 2; ++axis) {
          double p0 = axis ? cur.y : cur.x, c = axis ? e.points[0].y : e.points[0].x,
                 p1 = axis ? e.points[1].y : e.points[1].x;
          // A quadratic turns where t = (p0 - c) / (p0 - 2c + p1). For 0, 10, 0 that is -10 / -20
          // = 0.5 with value 5, whereas boundingBox would report 10. A denominator near zero means
          // constant slope, so the ends suffice.
          double d = p0 - 2 * c + p1;
          if (std::abs(d) > 1e-12) {
            double t = (p0 - c) / d;
            if (t > 0 && t < 1) box.add(quadAt(cur, e.points[0], e.points[1], t));
          }
        }
        cur = e.points[1];
        break;
      }
      case PathElementType::curveTo: {
        box.add(e.points[2]);
        for (int axis = 0; axis < 2; ++axis) {
          auto v = [axis](Point p) { return axis ? p.y : p.x; };
          // Each axis has its own turning points, up to two. The whole point is added, which is
          // harmless because it lies on the curve.
          for (double t : cubicExtrema(v(cur), v(e.points[0]), v(e.points[1]), v(e.points[2]))) {
            box.add(cubicAt(cur, e.points[0], e.points[1], e.points[2], t));
          }
        }
        cur = e.points[2];
        break;
      }
      case PathElementType::closeSubpath:
        break;
    }
  }
  return box.rect();
}

Path Path::applying(const AffineTransform& t) const {
  Path out;
  out.addPath(*this, t);
  return out;
}

bool Path::contains(Point p, FillRule rule) const {
  // Flatten into closed polygons and count crossings of a ray toward +x.
  int winding = 0;
  int crossings = 0;
  Point cur, start;
  bool open = false;
  auto edge = [&](Point a, Point b) {
    // Half-open test: an end at exactly p.y counts as above. A vertex shared by two edges is thus
    // counted once when the outline passes through, and horizontal edges are skipped, so the
    // division below never meets zero.
    if ((a.y <= p.y) == (b.y <= p.y)) return;
    double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
    // Strictly to the right, so for a rectangle from 0 to 10 a point on the left or top edge is
    // inside and one on the right or bottom edge is outside.
    if (x > p.x) {
      ++crossings;
      winding += b.y > a.y ? 1 : -1;
    }
  };
  // Filling treats a subpath left open as if closed; this supplies the missing edge before the
  // next move and at the end of the list.
  auto close = [&]() {
    if (open) edge(cur, start);
    open = false;
  };
  constexpr int kSteps = 24;
  for (const PathElement& e : elements_) {
    switch (e.type) {
      case PathElementType::moveTo:
        close();
        cur = start = e.points[0];
        open = true;
        break;
      case PathElementType::lineTo:
        edge(cur, e.points[0]);
        cur = e.points[0];
        break;
      case PathElementType::quadCurveTo:
        for (int i = 1; i <= kSteps; ++i) {
          Point q = quadAt(cur, e.points[0], e.points[1], static_cast<double>(i) / kSteps);
          Point prev = quadAt(cur, e.points[0], e.points[1], static_cast<double>(i - 1) / kSteps);
          edge(prev, q);
        }
        cur = e.points[1];
        break;
      case PathElementType::curveTo:
        for (int i = 1; i <= kSteps; ++i) {
          double t0 = static_cast<double>(i - 1) / kSteps, t1 = static_cast<double>(i) / kSteps;
          edge(cubicAt(cur, e.points[0], e.points[1], e.points[2], t0),
               cubicAt(cur, e.points[0], e.points[1], e.points[2], t1));
        }
        cur = e.points[2];
        break;
      case PathElementType::closeSubpath:
        close();
        cur = start;
        break;
    }
  }
  close();
  return rule == FillRule::nonZero ? winding != 0 : (crossings % 2) == 1;
}

}  // namespace zorb::ui
