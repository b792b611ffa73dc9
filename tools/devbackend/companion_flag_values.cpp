/*
 * Supplies the companion flag values from JSON text built into the program, and derives additions,
 * a patch or a whole file from them. Each call parses the text anew, so a caller can edit its
 * result without affecting others. `addCompanionFlagValues` only fills gaps in the given values,
 * while `writeCompanionFlagValues` sets its entries over the built-in ones; both turn on the same
 * list of chat gates.
 */
#include "tools/devbackend/companion_flag_values.h"

#include <fstream>

#include "platform/foundation/json_text.h"

namespace zorb::devbackend {

// Generated from companion_flag_values.json at configure time.
extern const char* const kCompanionFlagValuesText;

nlohmann::json companionFlagValues() { return nlohmann::json::parse(kCompanionFlagValuesText); }

const char* const kCompanionChatGates[3] = {"ios_text_companions", "ios_chat_companion_combined_api_enabled",
                                            "ios_avatars_sidebar_enabled"};

void addCompanionFlagValues(nlohmann::json& values) {
  // Indexing creates a null member when the key is absent; the next line turns that, or any other
  // non-object, into an empty object.
  nlohmann::json& configs = values["dynamic_configs"];
  if (!configs.is_object()) configs = nlohmann::json::object();
  // Held here: a range over a member of a temporary would outlive the temporary.
  const nlohmann::json companion = companionFlagValues();
  for (auto& [name, value] : companion["dynamic_configs"].items()) {
    // The check is by config name alone: a config already present is not merged, so keys it lacks
    // stay absent.
    if (!configs.contains(name)) configs[name] = value;
  }
  nlohmann::json& gates = values["feature_gates"];
  if (!gates.is_object()) gates = nlohmann::json::object();
  for (const char* gate : kCompanionChatGates) {
    // A gate present as false stays false.
    if (!gates.contains(gate)) gates[gate] = true;
  }
}

nlohmann::json firstOpeningLinesPatch() {
  nlohmann::json patch = nlohmann::json::object();
  const nlohmann::json values = companionFlagValues();
  for (const auto& [name, config] : values["dynamic_configs"].items()) {
    if (!config.is_object() || !config.contains("prompts") || !config["prompts"].is_array()) continue;
    // A copy of the full array, because the patch must also carry the prompts that were not
    // shortened.
    nlohmann::json prompts = config["prompts"];
    bool cut = false;
    for (nlohmann::json& prompt : prompts) {
      if (!prompt.is_object() || !prompt.contains("starters")) continue;
      nlohmann::json& starters = prompt["starters"];
      if (!starters.is_array() || starters.size() < 2) continue;
      // ["a", "b", "c"] becomes ["a"].
      starters = nlohmann::json::array({starters[0]});
      cut = true;
    }
    // A merge patch replaces an array whole.
    if (cut) patch["dynamic_configs"][name]["prompts"] = std::move(prompts);
  }
  // Still an empty object when nothing was cut, which changes nothing when applied as a merge
  // patch.
  return patch;
}

bool writeCompanionFlagValues(const std::filesystem::path& file, const CompanionFlagValues& values) {
  nlohmann::json flags = companionFlagValues();
  flags["feature_gates"]["ios_avatars_enabled"] = true;
  for (const char* gate : kCompanionChatGates) flags["feature_gates"][gate] = true;
  for (const std::string& gate : values.gates) flags["feature_gates"][gate] = true;
  if (values.voiceURL) {
    flags["dynamic_configs"]["voice_mode_config"] = {{"voices", nlohmann::json::array()},
                                                     {"personalities", nlohmann::json::array()},
                                                     {"voiceUrl", *values.voiceURL},
                                                     {"reconnectWithConversationId", true}};
  }
  if (values.generatorsOrigin) {
    nlohmann::json& avatars = flags["dynamic_configs"]["avatar_config_domric"];
    if (avatars.contains("avatarEndpoints") && avatars["avatarEndpoints"].is_object()) {
      // Only these two endpoints are redirected. The origin is joined as it stands, so it should
      // come without a trailing slash.
      avatars["avatarEndpoints"]["bgImages"] = *values.generatorsOrigin + "/http/avatars/background-image";
      avatars["avatarEndpoints"]["bgMusic"] = *values.generatorsOrigin + "/http/avatars/background-music";
    }
  }
  std::ofstream out(file);
  out << foundation::printedJson(flags);
  // Closing flushes the buffer, so a late write error shows in the stream's state before it is
  // read. A failed open is reported the same way.
  out.close();
  return !out.fail();
}

}  // namespace zorb::devbackend
