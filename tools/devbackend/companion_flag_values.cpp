#include "tools/devbackend/companion_flag_values.h"

namespace zorb::devbackend {

// Generated from companion_flag_values.json at configure time.
extern const char* const kCompanionFlagValuesText;

nlohmann::json companionFlagValues() { return nlohmann::json::parse(kCompanionFlagValuesText); }

void addCompanionFlagValues(nlohmann::json& values) {
  nlohmann::json& configs = values["dynamic_configs"];
  if (!configs.is_object()) configs = nlohmann::json::object();
  for (auto& [name, value] : companionFlagValues()["dynamic_configs"].items()) {
    if (!configs.contains(name)) configs[name] = value;
  }
}

}  // namespace zorb::devbackend
