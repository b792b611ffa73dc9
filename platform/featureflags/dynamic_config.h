// DynamicConfig: one dynamic config as the feature-flag client hands it out,
// its name and its JSON value (an empty object when the config is unknown).
//
// A plain value; copy freely.
//
//   DynamicConfig config = client.getDynamicConfig("voice_mode_config");
//   if (config.value.contains("voices")) ...
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace zorb::featureflags {

struct DynamicConfig {
  std::string name;
  nlohmann::json value = nlohmann::json::object();  // empty when unknown
};

}  // namespace zorb::featureflags
