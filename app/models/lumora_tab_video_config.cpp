/*
 * Reads and writes the lists of video models and modes, and builds them from a dynamic-config
 * value. fromDynamicConfig() passes the value to readDynamicConfig, which checks and serialises it
 * and then decodes it through Config::decode and the decoders of the two entry types. The encoders
 * write the same keys the decoders read, so the two sides have to change together.
 */
#include "app/models/lumora_tab_video_config.h"

#include "app/models/json_records.h"
#include "platform/foundation/json_coding.h"

namespace zorb::models {

using Config = LumoraTabVideoConfig;

Config::AvailableModel Config::AvailableModel::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  AvailableModel m;
  m.displayName = d.require<std::string>("displayName");
  m.modelName = d.require<std::string>("modelName");
  return m;
}

void Config::AvailableModel::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("displayName", displayName);
  e.set("modelName", modelName);
}

Config::AvailableMode Config::AvailableMode::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  AvailableMode m;
  m.displayName = d.require<std::string>("displayName");
  m.modeName = d.require<std::string>("modeName");
  // An absent flag stays none, distinct from an explicit false, and encode() then leaves the key
  // out again.
  m.isMature = d.optional<bool>("isMature");
  return m;
}

void Config::AvailableMode::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("displayName", displayName);
  e.set("modeName", modeName);
  e.setIfPresent("isMature", isMature);
}

// An empty list decodes, but a missing list fails the record, as does one entry without its names.
Config Config::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  Config c;
  c.mediaGenVideoAvailableModels = d.require<std::vector<AvailableModel>>("mediaGenVideoAvailableModels");
  c.mediaGenVideoPromptAvailableModes =
      d.require<std::vector<AvailableMode>>("mediaGenVideoPromptAvailableModes");
  return c;
}

void Config::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("mediaGenVideoAvailableModels", mediaGenVideoAvailableModels);
  e.set("mediaGenVideoPromptAvailableModes", mediaGenVideoPromptAvailableModes);
}

// With the snake-case strategy, "media_gen_video_available_models" is matched to
// "mediaGenVideoAvailableModels". A value that cannot be serialised is logged under the decoding
// prefix too, so no failure passes silently when a logger is set.
std::optional<Config> Config::fromDynamicConfig(const Json& value, const ModelLogger& log) {
  return readDynamicConfig<Config>(
      value,
      {.invalidObjectPrefix = "Invalid MediaGenConfig JSON object: ",
       .decodeFailurePrefix = "Could not decode dynamic config: ",
       .decodeFailureLevel = kLogError,
       .logsSerializationFailure = true,
       .keys = foundation::KeyDecodingStrategy::kConvertFromSnakeCase},
      log);
}

}  // namespace zorb::models
