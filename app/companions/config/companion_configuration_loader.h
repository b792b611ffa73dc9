// Loads the companion configuration from the feature-flag client's dynamic
// configs: "avatar_config_domric" as AvatarConfig; only when that decodes,
// "avatar_config_extras" as AvatarConfigExtras (none when it fails) and each
// config named in `externalPrompts`, in order, as an AvatarPrompt whose
// greeting generator config, when it names one that decodes, replaces its
// own; each such prompt is appended to `prompts` (dropped when `prompts` is
// unset), a prompt that fails is skipped.
//
// When the main config fails, "AvatarConfig can not be not loaded" is
// printed and the configuration loaded before stays in force, extras
// included; nothing of the bad config is used.
//
// Threading: any thread; the client may be shared.
//   configuration = loadCompanionConfiguration(client, configuration);
#pragma once

#include <optional>

#include "app/companions/config/avatar_config.h"
#include "app/companions/config/avatar_config_extras.h"
#include "app/companions/config/diagnostic_sinks.h"
#include "platform/featureflags/feature_flag_fwd.h"

namespace zorb::companions {

struct CompanionConfiguration {
  std::optional<AvatarConfig> config;
  std::optional<AvatarConfigExtras> extras;
};

inline constexpr const char* kAvatarConfigName = "avatar_config_domric";
inline constexpr const char* kAvatarConfigExtrasName = "avatar_config_extras";

CompanionConfiguration loadCompanionConfiguration(const featureflags::FeatureFlagClient& client,
                                                  const CompanionConfiguration& previous,
                                                  const DiagnosticSinks& sinks = {});

}  // namespace zorb::companions
