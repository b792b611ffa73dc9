/*
 * Reads the client key and both file paths from environment variables, giving an empty string for
 * an unset one.
 */
#include "platform/featureflags/feature_flag_settings.h"

#include <cstdlib>

namespace zorb::featureflags {
namespace {
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
}  // namespace

FeatureFlagSettings FeatureFlagSettings::fromEnvironment() {
  // Positional: the order must match the struct's fields.
  return {env("ZORB_FEATURE_FLAGS_CLIENT_KEY"), env("ZORB_FEATURE_FLAGS_BOOTSTRAP"),
          env("ZORB_FEATURE_FLAGS_OVERRIDES")};
}

}  // namespace zorb::featureflags
