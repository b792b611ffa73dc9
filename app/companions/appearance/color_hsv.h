// ColorHSV: a hair colour as hue, saturation, value and tint intensity.
//
// Its JSON form is an object with the keys "h", "s", "v" and "intensity",
// each a number. It travels inside the engine configuration of a character
// and, narrowed to 32-bit floats, in a hair-colour change.
//
// Plain value; any thread.
//   auto c = ColorHSV::fromJson(R"({"h":0.1,"s":0.5,"v":0.9,"intensity":1})");
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zorb::companions {

struct ColorHSV {
  double h = 0;
  double s = 0;
  double v = 0;
  double intensity = 0;

  nlohmann::ordered_json toJson() const;
  // None when the value is not an object holding the four numbers.
  static std::optional<ColorHSV> fromJson(const nlohmann::json& value);

  friend bool operator==(const ColorHSV&, const ColorHSV&) = default;
};

}  // namespace zorb::companions
