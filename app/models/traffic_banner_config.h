// TrafficBannerConfig: short server-configured notices shown at the top of
// some screens, from the dynamic config "traffic_banner_ios_config". Each
// banner names its screen ("chat" or "auth"); a screen shows the first banner
// whose screen equals its own name exactly.
//
// Plain values; "screen" and "title" required, "icon" written only when set.
//
//   auto config = TrafficBannerConfig::fromDynamicConfig(value, log);
//   auto banner = config ? config->banner("chat") : std::nullopt;
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/model_logger.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct TrafficBanner {
  std::string screen;
  std::optional<std::string> icon;
  std::string title;

  static TrafficBanner decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  friend bool operator==(const TrafficBanner&, const TrafficBanner&) = default;
};

struct TrafficBannerConfig {
  std::vector<TrafficBanner> banners;

  // The first banner for this screen (exact, case-sensitive); none otherwise.
  std::optional<TrafficBanner> banner(std::string_view screen) const;

  static std::optional<TrafficBannerConfig> fromDynamicConfig(const foundation::Json& value,
                                                              const ModelLogger& log);

  static TrafficBannerConfig decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::models
