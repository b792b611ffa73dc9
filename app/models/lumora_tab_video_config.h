// LumoraTabVideoConfig: which video modes and video models the image and
// video generation screens offer, from the dynamic config
// "media_gen_video_config". Keys may be spelled in snake case or as listed.
//
// Plain values; both lists required; a mode's `isMature` is optional and not
// written when absent.
//
//   auto config = LumoraTabVideoConfig::fromDynamicConfig(value, log);
//   auto modes = config ? config->mediaGenVideoPromptAvailableModes : {};
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/hasher.h"
#include "app/models/model_logger.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct LumoraTabVideoConfig {
  struct AvailableModel {
    std::string displayName;
    std::string modelName;

    static AvailableModel decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
    friend bool operator==(const AvailableModel&, const AvailableModel&) = default;
    void hashInto(Hasher& h) const {
      h.combine(displayName);
      h.combine(modelName);
    }
  };

  struct AvailableMode {
    std::string displayName;
    std::string modeName;
    std::optional<bool> isMature;

    static AvailableMode decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
  };

  std::vector<AvailableModel> mediaGenVideoAvailableModels;
  std::vector<AvailableMode> mediaGenVideoPromptAvailableModes;

  // None (after a level-2 line) when the value is not a JSON object or does
  // not decode.
  static std::optional<LumoraTabVideoConfig> fromDynamicConfig(const foundation::Json& value,
                                                               const ModelLogger& log);

  static LumoraTabVideoConfig decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::models
