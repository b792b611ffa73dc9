// AvatarEngineConfiguration: the outfit and hair colour a character scene is
// loaded with, sent to the engine as JSON text.
//
// Encoding writes only the keys whose values are present, in declaration
// order ("outfitConfig" {"clothId", "hairId", "backgroundId"}, "hairColor");
// decoding takes every key as optional.
//
// Plain value; any thread.
//   AvatarEngineConfiguration c{.outfitConfig = OutfitConfig{.clothId = "dress"}};
//   c.toJsonText();  // {"outfitConfig":{"clothId":"dress"}}
#pragma once

#include <optional>
#include <string>

#include "app/companions/appearance/color_hsv.h"
#include "platform/runtime/result.h"

namespace zorb::companions {

struct AvatarEngineConfiguration {
  struct OutfitConfig {
    std::optional<std::string> clothId;
    std::optional<std::string> hairId;
    std::optional<std::string> backgroundId;
    friend bool operator==(const OutfitConfig&, const OutfitConfig&) = default;
  };

  std::optional<OutfitConfig> outfitConfig;
  std::optional<ColorHSV> hairColor;

  std::string toJsonText() const;
  static Result<AvatarEngineConfiguration> fromJsonText(const std::string& text);

  friend bool operator==(const AvatarEngineConfiguration&, const AvatarEngineConfiguration&) = default;
};

}  // namespace zorb::companions
