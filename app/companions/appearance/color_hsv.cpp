#include "app/companions/appearance/color_hsv.h"

namespace zorb::companions {

nlohmann::ordered_json ColorHSV::toJson() const {
  nlohmann::ordered_json out;
  out["h"] = h;
  out["s"] = s;
  out["v"] = v;
  out["intensity"] = intensity;
  return out;
}

std::optional<ColorHSV> ColorHSV::fromJson(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  ColorHSV color;
  for (auto [key, field] : {std::pair{"h", &color.h}, {"s", &color.s}, {"v", &color.v}, {"intensity", &color.intensity}}) {
    auto it = value.find(key);
    if (it == value.end() || !it->is_number()) return std::nullopt;
    *field = it->get<double>();
  }
  return color;
}

}  // namespace zorb::companions
