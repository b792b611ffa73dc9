/*
 * Turns raw remote-config JSON into the banner to show, if there is one. Both choosers decode
 * first and treat a failed decode as no banner, warning only when a logger was passed, since the
 * logger may be empty.
 */
#include "app/conversation/message/banner_choice.h"

#include "platform/foundation/json_document.h"

namespace zorb::conversation::message {

std::optional<models::TrafficBanner> trafficBannerForScreen(const foundation::Json& config, std::string_view screen,
                                                            const models::ModelLogger& log) {
  auto decoded = models::TrafficBannerConfig::fromDynamicConfig(config, log);
  if (!decoded) {
    if (log) log(models::kLogWarning, "FALLING BACK to empty traffic config");
    return std::nullopt;
  }
  return decoded->banner(screen);
}

std::optional<models::UpdateBannerConfig> updateBannerToShow(const foundation::Json& config,
                                                             std::optional<std::string> appVersion,
                                                             bool conversationHasMessages,
                                                             const models::ModelLogger& log) {
  auto decoded = models::UpdateBannerConfig::fromDynamicConfig(config, log);
  if (!decoded) {
    if (log) log(models::kLogWarning, "FALLING BACK to empty update banner config");
    return std::nullopt;
  }
  // The decoded config decides from the version and the conversation together. A missing version
  // is passed as a real string, so the comparison still runs.
  if (!decoded->shouldShow(appVersion.value_or("0.0.0"), conversationHasMessages)) return std::nullopt;
  return decoded;
}

std::string updateBannerMessage(const models::UpdateBannerConfig& config) {
  // Only an absent message falls back to the default; one that is present but empty is returned as
  // it is.
  return config.message.value_or(std::string(models::kDefaultUpdateBannerMessage));
}

}  // namespace zorb::conversation::message
