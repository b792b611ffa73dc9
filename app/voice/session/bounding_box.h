// parseBoundingBox: finds the first bounding-box call the realtime server
// writes ("BBoxFunctionCall(entity=cup, bounding_box=[10, 20, 30, 60])",
// coordinates in percent of the camera frame) anywhere in a text and turns
// it into a rectangle in unit coordinates (origin x1/100, y1/100; size
// (x2-x1)/100, (y2-y1)/100). Malformed, negative or reversed boxes give none;
// there is no upper bound (150 gives 1.5).
//
// Pure function; any thread.
#pragma once

#include <optional>
#include <string_view>

namespace zorb::voice {

struct UnitRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const UnitRect&, const UnitRect&) = default;
};

std::optional<UnitRect> parseBoundingBox(std::string_view text);

}  // namespace zorb::voice
