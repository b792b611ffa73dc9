/*
 * Reads the banner list from a dynamic config value, writes it back, and picks the banner for a
 * screen. The config decodes its list, and each element goes through the banner's own decode, so
 * the two decoders work as a pair. Lookup is a linear scan over the decoded order, which makes the
 * server's order the priority.
 */
#include "app/models/traffic_banner_config.h"

#include "app/models/json_records.h"
#include "platform/foundation/json_coding.h"

namespace zorb::models {

TrafficBanner TrafficBanner::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  TrafficBanner b;
  // The name is stored unchecked: a banner for a screen that never asks for it simply goes
  // unmatched.
  b.screen = d.require<std::string>("screen");
  b.icon = d.optional<std::string>("icon");
  b.title = d.require<std::string>("title");
  return b;
}

void TrafficBanner::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("screen", screen);
  e.setIfPresent("icon", icon);
  e.set("title", title);
}

std::optional<TrafficBanner> TrafficBannerConfig::banner(std::string_view screen) const {
  for (const auto& b : banners) {
    // With two "chat" banners the earlier one is returned, as a copy that does not depend on the
    // config's lifetime.
    if (b.screen == screen) return b;
  }
  return std::nullopt;
}

TrafficBannerConfig TrafficBannerConfig::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  return TrafficBannerConfig{d.require<std::vector<TrafficBanner>>("banners")};
}

void TrafficBannerConfig::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("banners", banners);
}

std::optional<TrafficBannerConfig> TrafficBannerConfig::fromDynamicConfig(const Json& value,
                                                                          const ModelLogger& log) {
  return readDynamicConfig<TrafficBannerConfig>(
      value,
      {.invalidObjectPrefix = "Invalid TrafficBannerConfig JSON object: ",
       .decodeFailurePrefix = "Error decoding traffic config: ",
       .decodeFailureLevel = kLogWarning},
      log);
}

}  // namespace zorb::models
