// Point: a location in a two-dimensional coordinate space, in points.
//
// A plain value; any thread. Coordinates are doubles so that frames computed
// by layout code are exact and reproducible.
//
//   Point p{10, 20};
//   Point q = p + Point{5, 5};  // {15, 25}
#pragma once

namespace zorb::ui {

struct Point {
  double x = 0;
  double y = 0;

  static constexpr Point zero() { return {}; }

  constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
  constexpr bool operator==(const Point&) const = default;
};

}  // namespace zorb::ui
