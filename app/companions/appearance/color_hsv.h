// ColorHSV: a hair colour as hue (degrees), saturation and value (percent)
// and a tint intensity (a fraction).
//
// Its JSON form is an object with the number keys "h", "s", "v" and
// "intensity", all required, written in that order; integers read as
// numbers and other keys are ignored. It travels inside the engine
// configuration of a character and, narrowed to 32-bit floats, in a
// hair-colour change.
//
// Equality compares the four numbers (0 equals -0, NaN equals nothing);
// hashing feeds their bit patterns with -0 as +0, so equal colours hash
// equally.
//
// Plain value; any thread.
//   ColorHSV c{31, 67, 75, 0.8};
//   c.identifierText();  // "21314281594960"
//   c.analyticsText();   // "31.0067.0075.000.800"
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"

namespace zorb::companions {

struct ColorHSV {
  double h = 0;
  double s = 0;
  double v = 0;
  double intensity = 0;

  nlohmann::ordered_json toJson() const;
  // None when the value is not an object holding the four numbers.
  static std::optional<ColorHSV> fromJson(const nlohmann::json& value);

  static ColorHSV decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  // The identifier of a built-in hair colour: h, s and v times 10 and the
  // intensity times 100, truncated, packed into 12-bit fields by shifts of
  // 36, 24, 12 and 0 combined with XOR, as decimal text. A member that is
  // not finite or whose scaled value does not fit 64 bits counts as 0, so
  // every colour has a defined text.
  std::string identifierText() const;
  // h, s and v with two decimals and the intensity with three, run together.
  std::string analyticsText() const;

  std::size_t hashValue() const;

  friend bool operator==(const ColorHSV&, const ColorHSV&) = default;
};

}  // namespace zorb::companions

template <>
struct std::hash<zorb::companions::ColorHSV> {
  std::size_t operator()(const zorb::companions::ColorHSV& c) const { return c.hashValue(); }
};
