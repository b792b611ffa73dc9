// Which banners a screen shows, from the remote configuration: the first
// traffic notice for a screen, and the update banner's config when its
// version is newer than the app's and the conversation allows it. A config
// that cannot be decoded logs "FALLING BACK to empty traffic config" (or
// "... update banner config") at the warning level and shows nothing.
//
// Pure functions; any thread.
//
//   auto notice = trafficBannerForScreen(gates.dynamicConfig("traffic_banner_ios_config"), "chat", log);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/models/model_logger.h"
#include "app/models/traffic_banner_config.h"
#include "app/models/update_banner_config.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::conversation::message {

inline constexpr const char* kTrafficBannerConfig = "traffic_banner_ios_config";
inline constexpr const char* kUpdateBannerConfig = "update_banner_config";
inline constexpr const char* kVoiceQualityBannerGate = "ios_voice_quality_banner";

std::optional<models::TrafficBanner> trafficBannerForScreen(const foundation::Json& config, std::string_view screen,
                                                            const models::ModelLogger& log);

// The config to show, or none. `appVersion` is the app's short version;
// "0.0.0" stands in when there is none.
std::optional<models::UpdateBannerConfig> updateBannerToShow(const foundation::Json& config,
                                                             std::optional<std::string> appVersion,
                                                             bool conversationHasMessages,
                                                             const models::ModelLogger& log);

// The update banner's text: the config's message, else the default.
std::string updateBannerMessage(const models::UpdateBannerConfig& config);

}  // namespace zorb::conversation::message
