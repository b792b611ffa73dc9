// Presets from dynamic configs: the prompt presets shown as shortcut buttons
// above the input bar of an empty chat ("presets_config", six built-in
// defaults), and the ready-made assistant personalities ("personality_presets")
// with the built-in custom personality.
//
// Plain values. A preset writes its icons only when set; an action text
// outside the known ones fails the whole presets config. Personality presets
// are read leniently: a field of the wrong type keeps its default.
//
//   auto config = PresetsConfig::fromDynamicConfig(value, log);
//   const auto& presets = config ? config->presets : Preset::defaults();
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/model_logger.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct Preset {
  enum class Action {
    openVoice,
    openCustomizeZorb,
    cameraTemplate,
    photosTemplate,
    filesTemplate,
    createImage,
    editImage,
  };

  std::optional<std::string> customIcon;
  std::optional<std::string> systemIcon;
  std::string title;
  Action action = Action::openVoice;

  // The image the presets row shows: the custom icon, else the system
  // symbol, else the system symbol "circle".
  struct Icon {
    bool isCustom = false;
    std::string name;
    friend bool operator==(const Icon&, const Icon&) = default;
  };
  Icon displayIcon() const;

  static const std::vector<Preset>& defaults();

  static Preset decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct PresetsConfig {
  std::vector<Preset> presets;

  // None when the value is not a JSON object (level 2) or does not decode
  // ("Error decoding presets: ", level 1); the row then uses the defaults.
  static std::optional<PresetsConfig> fromDynamicConfig(const foundation::Json& value,
                                                        const ModelLogger& log);

  static PresetsConfig decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct PersonalityPreset {
  std::string description;
  bool isPreset = false;
  std::string name;
  std::string personalityId;
  std::string prompt;

  // Never fails: each key of the right type is taken, anything else leaves
  // the field empty (or false).
  static PersonalityPreset fromDictionary(const foundation::Json& dictionary);
  // The presets under "personalityPresets" of the config's value, in order;
  // empty when that key is absent or is not a list.
  static std::vector<PersonalityPreset> fromConfigValue(const foundation::Json& value);

  // The built-in personality whose prompt the user writes.
  static const PersonalityPreset& custom();
};

}  // namespace zorb::models

template <>
struct zorb::foundation::RawEnum<zorb::models::Preset::Action> {
  using Action = zorb::models::Preset::Action;
  static constexpr std::pair<Action, std::string_view> kValues[] = {
      {Action::openVoice, "openVoice"},
      {Action::openCustomizeZorb, "openCustomizeZorb"},
      {Action::cameraTemplate, "cameraTemplate"},
      {Action::photosTemplate, "photosTemplate"},
      {Action::filesTemplate, "filesTemplate"},
      {Action::createImage, "createImage"},
      {Action::editImage, "editImage"},
  };
};
