#include "app/companions/appearance/color_hsv.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <charconv>
#include <utility>

#include "app/companions/appearance/value_hasher.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_decoder.h"

namespace zorb::companions {
namespace {

// Truncates toward zero; 0 for a value that is not finite or outside the
// signed 64-bit range, where the conversion would be undefined.
std::int64_t scaledField(double value, double factor) {
  const double scaled = std::trunc(value * factor);
  if (!std::isfinite(scaled) || scaled < -9223372036854775808.0 || scaled >= 9223372036854775808.0) return 0;
  return static_cast<std::int64_t>(scaled);
}

// Shifts as an unsigned pattern: a negative field keeps its two's-complement
// bits, as the combination asks, without a signed shift.
std::uint64_t shifted(std::int64_t field, int by) { return static_cast<std::uint64_t>(field) << by; }

}  // namespace

nlohmann::ordered_json ColorHSV::toJson() const {
  nlohmann::ordered_json out;
  out["h"] = h;
  out["s"] = s;
  out["v"] = v;
  out["intensity"] = intensity;
  return out;
}

std::optional<ColorHSV> ColorHSV::fromJson(const nlohmann::json& value) {
  auto color = foundation::JsonDecoder().decodeJson<ColorHSV>(value);
  if (!color) return std::nullopt;
  return *color;
}

ColorHSV ColorHSV::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  ColorHSV c;
  c.h = d.require<double>("h");
  c.s = d.require<double>("s");
  c.v = d.require<double>("v");
  c.intensity = d.require<double>("intensity");
  return c;
}

void ColorHSV::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("h", h);
  e.set("s", s);
  e.set("v", v);
  e.set("intensity", intensity);
}

std::string ColorHSV::identifierText() const {
  const std::uint64_t packed = shifted(scaledField(h, 10), 36) ^ shifted(scaledField(s, 10), 24) ^
                               shifted(scaledField(v, 10), 12) ^ static_cast<std::uint64_t>(scaledField(intensity, 100));
  return std::to_string(static_cast<std::int64_t>(packed));
}

std::string ColorHSV::analyticsText() const {
  // Locale-free fixed notation: "." whatever the process locale says.
  std::string out;
  char buffer[400];
  for (auto [member, decimals] : {std::pair{h, 2}, {s, 2}, {v, 2}, {intensity, 3}}) {
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, member, std::chars_format::fixed, decimals);
    out.append(buffer, written.ptr);
  }
  return out;
}

std::size_t ColorHSV::hashValue() const {
  ValueHasher hasher;
  for (double member : {h, s, v, intensity}) hasher.addDouble(member);
  return hasher.value();
}

}  // namespace zorb::companions
