/*
 * Supplies shortcut presets and assistant personalities from config values, with built-in ones
 * beside them. The two kinds are read differently. Shortcut presets go through the keyed decoder,
 * where a missing required field fails the whole config and the caller can turn to the defaults.
 * Personalities are picked from the JSON by hand, where a bad field just keeps its default,
 * although a list entry that is not an object empties the result.
 */
#include "app/models/presets.h"

#include "app/models/json_records.h"
#include "platform/foundation/json_coding.h"

namespace zorb::models {

Preset::Icon Preset::displayIcon() const {
  // A custom icon wins whenever it is set, even if a system icon is set too. The first default
  // preset therefore gives {true, "zorb-waveform"}, and a preset with neither icon gives {false,
  // "circle"}.
  if (customIcon) return {true, *customIcon};
  return {false, systemIcon.value_or("circle")};
}

const std::vector<Preset>& Preset::defaults() {
  static const std::vector<Preset> presets{
      {"zorb-waveform", std::nullopt, "Talk to Nolu", Action::openVoice},
      {"zorb-make-image", std::nullopt, "Create Images", Action::createImage},
      {"zorb-camera", std::nullopt, "Take Photo", Action::cameraTemplate},
      {"zorb-edit-image", std::nullopt, "Edit Image", Action::editImage},
      {"zorb-file", std::nullopt, "Analyze Docs", Action::filesTemplate},
      {"zorb-sliders", std::nullopt, "Customize Zorb", Action::openCustomizeZorb},
  };
  return presets;
}

Preset Preset::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  Preset p;
  // Both icons may be missing, since displayIcon has a fallback; the title and action have none
  // and are required.
  p.customIcon = d.optional<std::string>("customIcon");
  p.systemIcon = d.optional<std::string>("systemIcon");
  p.title = d.require<std::string>("title");
  p.action = d.require<Action>("action");
  return p;
}

void Preset::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("customIcon", customIcon);
  e.setIfPresent("systemIcon", systemIcon);
  e.set("title", title);
  e.set("action", action);
}

PresetsConfig PresetsConfig::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  return PresetsConfig{d.require<std::vector<Preset>>("presets")};
}

void PresetsConfig::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("presets", presets);
}

std::optional<PresetsConfig> PresetsConfig::fromDynamicConfig(const Json& value,
                                                              const ModelLogger& log) {
  return readDynamicConfig<PresetsConfig>(
      value,
      {.invalidObjectPrefix = "Invalid PresetsConfig JSON object: ",
       .decodeFailurePrefix = "Error decoding presets: ",
       .decodeFailureLevel = kLogWarning},
      log);
}

namespace {
std::string textOrEmpty(const Json& dictionary, const char* key) {
  auto it = dictionary.find(key);
  // A missing key and a value of another type give the same empty text, so callers cannot tell
  // them apart.
  return it != dictionary.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

PersonalityPreset PersonalityPreset::fromDictionary(const Json& dictionary) {
  PersonalityPreset p;
  // Anything but an object gives a preset with all fields at their defaults.
  if (!dictionary.is_object()) return p;
  p.description = textOrEmpty(dictionary, "description");
  auto flag = dictionary.find("isPreset");
  // Just a JSON true counts: the number 1 or the text "true" leaves the flag false.
  p.isPreset = flag != dictionary.end() && flag->is_boolean() && flag->get<bool>();
  p.name = textOrEmpty(dictionary, "name");
  p.personalityId = textOrEmpty(dictionary, "personalityId");
  p.prompt = textOrEmpty(dictionary, "prompt");
  return p;
}

std::vector<PersonalityPreset> PersonalityPreset::fromConfigValue(const Json& value) {
  std::vector<PersonalityPreset> presets;
  if (!value.is_object()) return presets;
  auto list = value.find("personalityPresets");
  if (list == value.end() || !list->is_array()) return presets;
  // The entries are checked in a pass of their own before any is converted, so the list is taken
  // whole or not at all: one object followed by the number 5 gives an empty result, not one
  // preset.
  for (const auto& entry : *list) {
    if (!entry.is_object()) return {};
  }
  for (const auto& entry : *list) presets.push_back(fromDictionary(entry));
  return presets;
}

const PersonalityPreset& PersonalityPreset::custom() {
  // The values are positional and follow the field order: description, isPreset, name,
  // personalityId, prompt. Reordering the string fields in the struct would still compile but
  // would swap texts here.
  static const PersonalityPreset preset{"Customize how Zorb responds.", false, "Custom", "custom", ""};
  return preset;
}

}  // namespace zorb::models
