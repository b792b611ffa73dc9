// Where the feature-flag client's key and values files come from: the
// process environment, never the source.
//
//   ZORB_FEATURE_FLAGS_CLIENT_KEY   the client key
//   ZORB_FEATURE_FLAGS_BOOTSTRAP    path of the bootstrap values file
//   ZORB_FEATURE_FLAGS_OVERRIDES    path of the override values file
//
// Threading: reads the environment; call at start-up.
// Example:
//   auto settings = FeatureFlagSettings::fromEnvironment();
#pragma once

#include <string>

namespace zorb::featureflags {

struct FeatureFlagSettings {
  std::string clientKey;
  std::string bootstrapPath;
  std::string overridePath;

  static FeatureFlagSettings fromEnvironment();
};

}  // namespace zorb::featureflags
