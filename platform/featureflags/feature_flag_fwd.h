// Names of the feature-flag client for headers that only mention them (a
// pointer or reference to the client, a user or a value source in a
// declaration). Code that calls the client includes feature_flag_client.h;
// code that reads a dynamic config's value includes dynamic_config.h, which
// carries the JSON library.
//
// Example:
//   #include "platform/featureflags/feature_flag_fwd.h"
//   struct Dependencies {
//     const featureflags::FeatureFlagClient* flags = nullptr;
//   };
#pragma once

namespace zorb::featureflags {

class FeatureFlagClient;
class ParameterStore;
struct FeatureFlagUser;
struct FeatureFlagOptions;
struct DynamicConfig;
enum class ValueSource : int;
enum class ValueReason : int;

}  // namespace zorb::featureflags
