// Trimming of paths by length: curves are measured (and, where a trim
// cuts, drawn) as short line pieces.
#include <algorithm>
#include <cmath>

#include "platform/ui/drawing/path.h"

namespace zorb::ui {

namespace {

// Lengths are sums of chords, so a curve measures slightly short. Measuring and cutting use the
// same pieces, which keeps fractions consistent with each other.
constexpr int kCurvePieces = 16;

Point pointBetween(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// One drawn piece of the outline: a straight line from `a` to `b`, the
// first of its subpath when `starts` is set.
struct Piece {
  Point a, b;
  bool starts = false;
};

// Flattens the path into lines in drawing order. Moves yield no piece and so add no length; they
// only mark the next piece as a start.
std::vector<Piece> pieces(const Path& path) {
  std::vector<Piece> out;
  Point current, subpathStart;
  bool fresh = true;
  auto line = [&](Point to) {
    out.push_back({current, to, fresh});
    fresh = false;
    current = to;
  };
  for (const PathElement& e : path.elements()) {
    switch (e.type) {
      case PathElementType::moveTo:
        current = subpathStart = e.points[0];
        fresh = true;
        break;
      case PathElementType::lineTo: line(e.points[0]); break;
      case PathElementType::quadCurveTo: {
        // Saved because line() moves `current` with every piece, while the curve formula needs the
        // original start throughout.
        Point p0 = current;
        for (int i = 1; i <= kCurvePieces; ++i) {
          double t = static_cast<double>(i) / kCurvePieces;
          line(pointBetween(pointBetween(p0, e.points[0], t), pointBetween(e.points[0], e.points[1], t), t));
        }
        break;
      }
      case PathElementType::curveTo: {
        Point p0 = current;
        for (int i = 1; i <= kCurvePieces; ++i) {
          double t = static_cast<double>(i) / kCurvePieces;
          Point a = pointBetween(p0, e.points[0], t), b = pointBetween(e.points[0], e.points[1], t), c = pointBetween(e.points[1], e.points[2], t);
          line(pointBetween(pointBetween(a, b, t), pointBetween(b, c, t), t));
        }
        break;
      }
      case PathElementType::closeSubpath:
        // The closing edge counts towards the length, but is left out when the outline is already
        // back at its start. Whatever follows a close is marked as a new subpath.
        if (distance(current, subpathStart) > 0) line(subpathStart);
        current = subpathStart;
        fresh = true;
        break;
    }
  }
  return out;
}

}  // namespace

Path Path::trimmed(double from, double to) const {
  from = std::clamp(from, 0.0, 1.0);
  to = std::clamp(to, 0.0, 1.0);
  // Only this full range keeps curves and closes; every other result consists of moves and lines.
  if (from <= 0 && to >= 1) return *this;
  Path out;
  if (to <= from) return out;
  std::vector<Piece> all = pieces(*this);
  double total = 0;
  for (const Piece& p : all) total += distance(p.a, p.b);
  if (total <= 0) return out;
  // Subpaths are laid end to end on one scale. For (0,0), (10,0), (10,10) the total is 20, so 0.25
  // to 0.75 keeps 5 to 15: from (5,0) through (10,0) to (10,5).
  const double start = from * total, end = to * total;
  double walked = 0;
  bool drawing = false;
  for (const Piece& p : all) {
    double length = distance(p.a, p.b);
    double pieceStart = walked, pieceEnd = walked + length;
    walked = pieceEnd;
    // Also drops zero-length pieces, which would divide by zero below. If a dropped piece began a
    // subpath, `drawing` is cleared so that the next kept piece moves instead of joining on to the
    // previous subpath.
    if (pieceEnd <= start || pieceStart >= end || length <= 0) {
      if (p.starts) drawing = false;
      continue;
    }
    Point a = pieceStart < start ? pointBetween(p.a, p.b, (start - pieceStart) / length) : p.a;
    Point b = pieceEnd > end ? pointBetween(p.a, p.b, (end - pieceStart) / length) : p.b;
    if (!drawing || p.starts) out.moveTo(a);
    out.addLineTo(b);
    drawing = true;
  }
  return out;
}

}  // namespace zorb::ui
