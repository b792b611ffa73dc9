#include "tools/devbackend/toolbar_flag_values.h"

#include <string>

namespace zorb::devbackend {

namespace {

nlohmann::json preset(const char* icon, const char* title, const char* action) {
  return {{"customIcon", icon}, {"title", title}, {"action", action}};
}

// A model of the lists the picker shows while the backend's list is off.
nlohmann::json configModel(const char* id, const char* title, const char* mode, bool isDefault) {
  return {{"id", id},
          {"isDefault", isDefault},
          {"isOfficialModel", true},
          {"badgeText", ""},
          {"title", title},
          {"description", std::string(title) + " from the feature flags"},
          {"visionModelIdentifier", id},
          {"normalModelIdentifier", id},
          {"reasoningModelIdentifier", std::string(id) + "-reasoning"},
          {"maxImageUploads", 4},
          // A case without payload, keyed by its name.
          {"modelMode", {{mode, nlohmann::json::object()}}}};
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
        {"ios_shimmering_enabled", true},
        {"voice_mode_autoplay_suggestions_enabled", true},
        // The composer's add and model buttons open their anchored menus.
        {"ios_enable_chat_control_menu", true},
        {"ios_camera_ui_improvements_enabled", true}}},
      {"dynamic_configs",
       {{"presets_config", {{"presets", presets}}},
        // The lists behind the gate "ios_use_backend_models" (shown while it is off).
        {"authed_zorb_models",
         {{"models", nlohmann::json::array({configModel("zorb-flags-auto", "Zorb Auto", "auto", true),
                                            configModel("zorb-flags-expert", "Zorb Expert", "expert", false)})}}},
        {"authless_zorb_models",
         {{"models", nlohmann::json::array({configModel("zorb-flags-auto", "Zorb Auto", "auto", true)})}}},
        {"ios_typeaheads_config",
         {{"minCharacters", 3},
          {"maxCharacters", 50},
          {"debounceTime", 0.15},
          {"sendMessageOnSelection", true},
          {"provider", std::string(typeaheadProvider)},
          {"includeAnswers", true}}}}},
  };
}

void addTypeaheadFlagValues(nlohmann::json& values, std::string_view typeaheadProvider) {
  const nlohmann::json all = toolbarFlagValues(typeaheadProvider);
  auto& gates = values["feature_gates"];
  if (!gates.is_object()) gates = nlohmann::json::object();
  if (!gates.contains("brave_autocomplete_enabled")) gates["brave_autocomplete_enabled"] = true;
  auto& configs = values["dynamic_configs"];
  if (!configs.is_object()) configs = nlohmann::json::object();
  if (!configs.contains("ios_typeaheads_config")) {
    configs["ios_typeaheads_config"] = all.at("dynamic_configs").at("ios_typeaheads_config");
  }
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
