// UpdateBannerConfig: the banner telling the user a newer app version exists,
// from the dynamic config "update_banner_config". Every field is optional.
//
// Plain value; absent fields are not written.
//
//   auto config = UpdateBannerConfig::fromDynamicConfig(value, log).value_or({});
//   if (config.shouldShow(appVersion, hasMessages)) ...
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/models/model_logger.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

// The text the banner shows when the config gives none.
inline constexpr std::string_view kDefaultUpdateBannerMessage = "A newer version of Zorb is available.";

// Whether `latest` is a newer version than `appVersion`, comparing texts with
// runs of digits ordered by their numeric value ("1.10" is newer than "1.9").
bool appVersionIsNewer(std::string_view latest, std::string_view appVersion);

struct UpdateBannerConfig {
  std::optional<std::string> latest;
  std::optional<bool> shownEvenWhenHasMessages;
  std::optional<std::string> message;

  // The banner shows when `latest` is newer than the app's version ("0.0.0"
  // when unknown) and the conversation is empty or the config allows it.
  bool shouldShow(std::string_view appVersion, bool conversationHasMessages) const;

  static std::optional<UpdateBannerConfig> fromDynamicConfig(const foundation::Json& value,
                                                             const ModelLogger& log);

  static UpdateBannerConfig decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::models
