// The companion configuration of the development setup, as dynamic configs
// in the flag client's values-file layout: "avatar_config_domric" (four
// companions, one of them for adults, with the scene ids and catalogue ids
// of the engine's shipped asset bundles, prompts, locked abilities, hidden
// goals, the relationship meter with its voice tool, music and dynamic
// prompts), "avatar_config_extras" (the appearance catalogues of "mirel"
// and "bad_tolbek"), an external prompt config and two greeting generators.
// The values live in companion_flag_values.json beside this file and are
// built into the program.
//
// Threading: any thread.
//   auto values = developmentFlagValues(web.baseURL());
//   addCompanionFlagValues(values);
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zorb::devbackend {

// {"dynamic_configs": {...}} with the companion configs.
nlohmann::json companionFlagValues();

// The gates a companion's text chat is built on: its transcript on the
// companions page ("ios_text_companions"), the first message creating the
// conversation as the companion's ("ios_chat_companion_combined_api_enabled")
// and the sidebar's companion conversations ("ios_avatars_sidebar_enabled").
extern const char* const kCompanionChatGates[3];

// Adds to `values` every companion config it does not hold yet, and turns on
// the companion chat's gates; a config or gate the values already name is
// left as it is.
void addCompanionFlagValues(nlohmann::json& values);

// A merge patch of the companion configs that keeps the first of each list
// of opening lines ("starters"), so that a call opens with the same words
// every run; a config whose lists hold one line or none is not in it.
nlohmann::json firstOpeningLinesPatch();

// What a companion call's flag values hold besides the development companion
// configuration and the companions' gate.
struct CompanionFlagValues {
  // Further feature gates turned on.
  std::vector<std::string> gates;
  // The voice configuration's realtime socket, with no voices or
  // personalities and reconnecting with the conversation's id (none: no
  // voice configuration).
  std::optional<std::string> voiceURL;
  // The origin of the companions' background pictures and music (none: the
  // configuration's own).
  std::optional<std::string> generatorsOrigin;
};

// Writes the development companion configuration with the companions' gate
// on and what `values` adds as the flag values file `file`; false when the
// file cannot be written.
bool writeCompanionFlagValues(const std::filesystem::path& file, const CompanionFlagValues& values);

}  // namespace zorb::devbackend
