#include "tools/devbackend/toolbar_flag_values.h"

#include <string>

namespace zorb::devbackend {

namespace {

nlohmann::json preset(const char* icon, const char* title, const char* action) {
  return {{"customIcon", icon}, {"title", title}, {"action", action}};
}

}  // namespace

nlohmann::json toolbarFlagValues(std::string_view typeaheadProvider) {
  nlohmann::json presets = nlohmann::json::array({
      preset("zorb-waveform", "Talk to Nolu", "openVoice"),
      preset("zorb-make-image", "Create Images", "createImage"),
      preset("zorb-camera", "Take Photo", "cameraTemplate"),
      {{"systemIcon", "photo.on.rectangle"}, {"title", "Ask about Photos"}, {"action", "photosTemplate"}},
      preset("zorb-edit-image", "Edit Image", "editImage"),
      preset("zorb-file", "Analyze Docs", "filesTemplate"),
      preset("zorb-sliders", "Customize Zorb", "openCustomizeZorb"),
  });
  return {
      {"feature_gates",
       {{"brave_autocomplete_enabled", true},
        {"brave_autocomplete_enabled_for_first_message_only", false},
        {"ios_inline_follow_ups_enabled", false},
        {"ios_use_backend_models", true},
        {"ios_show_avatar_presets", true},
        {"ios_shimmering_enabled", true}}},
      {"dynamic_configs",
       {{"presets_config", {{"presets", presets}}},
        {"ios_typeaheads_config",
         {{"minCharacters", 3},
          {"maxCharacters", 50},
          {"debounceTime", 0.15},
          {"sendMessageOnSelection", true},
          {"provider", std::string(typeaheadProvider)},
          {"includeAnswers", true}}}}},
  };
}

void addToolbarFlagValues(nlohmann::json& values, std::string_view typeaheadProvider) {
  const nlohmann::json add = toolbarFlagValues(typeaheadProvider);
  for (const char* section : {"feature_gates", "dynamic_configs"}) {
    auto& into = values[section];
    if (!into.is_object()) into = nlohmann::json::object();
    for (const auto& [name, value] : add.at(section).items()) {
      if (!into.contains(name)) into[name] = value;
    }
  }
}

}  // namespace zorb::devbackend
