/*
 * Converts the configuration to and from JSON text, keeping absent values apart from present ones.
 * Encoding leaves absent values out, and decoding reads a missing key and a null alike as absent.
 * Decoding stops at the first value of a wrong type and returns only the error, so a caller never
 * gets a half-filled configuration.
 */
#include "app/companions/animation/avatar_engine_configuration.h"

#include <nlohmann/json.hpp>

namespace zorb::companions {

namespace {

void putText(nlohmann::ordered_json& object, const char* key, const std::optional<std::string>& value) {
  if (value) object[key] = *value;
}

Result<std::optional<std::string>> optionalText(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return Error("json", std::string("\"") + key + "\" is not a text");
  return std::optional<std::string>{it->get<std::string>()};
}

}  // namespace

std::string AvatarEngineConfiguration::toJsonText() const {
  // ordered_json keeps the order of insertion; plain json would sort the keys and put backgroundId
  // first.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // An outfit with no ids is still written, as {}, and reads back as a present outfit with three
  // absent ids.
  if (outfitConfig) {
    nlohmann::ordered_json outfit = nlohmann::ordered_json::object();
    putText(outfit, "clothId", outfitConfig->clothId);
    putText(outfit, "hairId", outfitConfig->hairId);
    putText(outfit, "backgroundId", outfitConfig->backgroundId);
    out["outfitConfig"] = std::move(outfit);
  }
  if (hairColor) out["hairColor"] = hairColor->toJson();
  // The ids must be valid UTF-8, or dump throws.
  return out.dump();
}

Result<AvatarEngineConfiguration> AvatarEngineConfiguration::fromJsonText(const std::string& text) {
  // The false argument turns a syntax error into a discarded value instead of an exception.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return Error("json", "the engine configuration is not a JSON object");
  AvatarEngineConfiguration config;
  if (auto it = json.find("outfitConfig"); it != json.end() && !it->is_null()) {
    if (!it->is_object()) return Error("json", "\"outfitConfig\" is not an object");
    OutfitConfig outfit;
    for (auto [key, field] : {std::pair{"clothId", &outfit.clothId}, {"hairId", &outfit.hairId},
                              {"backgroundId", &outfit.backgroundId}}) {
      auto value = optionalText(*it, key);
      if (!value) return value.error();
      *field = std::move(*value);
    }
    config.outfitConfig = std::move(outfit);
  }
  if (auto it = json.find("hairColor"); it != json.end() && !it->is_null()) {
    auto color = ColorHSV::fromJson(*it);
    if (!color) return Error("json", "\"hairColor\" is not a colour");
    config.hairColor = *color;
  }
  return config;
}

}  // namespace zorb::companions
