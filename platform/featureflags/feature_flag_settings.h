// Where the feature-flag client's key and values files come from: settings
// the app is started with, never the source.
//
//   clientKey       the client key
//   bootstrapPath   path of the bootstrap values file
//   overridePath    path of the override values file
//
// Threading: a plain value.
// Example:
//   FeatureFlagSettings settings{.clientKey = key, .bootstrapPath = bootstrap.string()};
#pragma once

#include <string>

namespace zorb::featureflags {

struct FeatureFlagSettings {
  std::string clientKey;
  std::string bootstrapPath;
  std::string overridePath;
};

}  // namespace zorb::featureflags
