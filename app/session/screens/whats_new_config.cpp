#include "app/session/screens/whats_new_config.h"

#include <algorithm>

#include "app/models/json_records.h"
#include "app/ui/app_version.h"
#include "platform/foundation/json_coding.h"

namespace zorb::session::screens {

WhatsNewSheet WhatsNewSheet::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  WhatsNewSheet s;
  s.id = d.require<std::string>("id");
  s.shownRangeStart = d.require<std::string>("shownRangeStart");
  s.shownRangeEnd = d.require<std::string>("shownRangeEnd");
  s.title = d.require<std::string>("title");
  s.description = d.require<std::string>("description");
  s.image = d.optional<std::string>("image");
  s.buttonTitle = d.optional<std::string>("buttonTitle");
  s.buttonDeeplink = d.optional<std::string>("buttonDeeplink");
  return s;
}

void WhatsNewSheet::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("id", id);
  e.set("shownRangeStart", shownRangeStart);
  e.set("shownRangeEnd", shownRangeEnd);
  e.set("title", title);
  e.set("description", description);
  e.setIfPresent("image", image);
  e.setIfPresent("buttonTitle", buttonTitle);
  e.setIfPresent("buttonDeeplink", buttonDeeplink);
}

WhatsNewConfig WhatsNewConfig::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  return WhatsNewConfig{d.require<std::vector<WhatsNewSheet>>("sheets")};
}

void WhatsNewConfig::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("sheets", sheets);
}

std::optional<std::vector<WhatsNewSheet>> WhatsNewConfig::decodeSheets(const foundation::Json& value,
                                                                       const models::ModelLogger& log) {
  auto config = models::readDynamicConfig<WhatsNewConfig>(value,
                                                          {.invalidObjectPrefix = "Invalid WhatsNewConfig JSON object: ",
                                                           .decodeFailurePrefix = "Error decoding whats new: ",
                                                           .decodeFailureLevel = models::kLogWarning},
                                                          log);
  if (!config) return std::nullopt;
  return std::move(config->sheets);
}

std::optional<WhatsNewSheet> chooseWhatsNewSheet(const std::vector<WhatsNewSheet>& sheets,
                                                 std::optional<std::string_view> appVersion,
                                                 const std::vector<std::string>& dismissedIDs,
                                                 std::int64_t appOpenCount) {
  const std::string_view version = appVersion.value_or(kUnknownAppVersion);
  for (const WhatsNewSheet& sheet : sheets) {
    if (!appui::appVersionIsInRange(sheet.shownRangeStart, sheet.shownRangeEnd, version)) continue;
    if (std::find(dismissedIDs.begin(), dismissedIDs.end(), sheet.id) != dismissedIDs.end()) continue;
    if (appOpenCount <= 1) continue;
    return sheet;
  }
  return std::nullopt;
}

std::string replacingAppVersionPlaceholder(std::string_view text, std::optional<std::string_view> appVersion) {
  const std::string_view version = appVersion.value_or(kUnknownAppVersion);
  const std::string_view placeholder = kAppVersionPlaceholder;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(placeholder); at != std::string_view::npos; at = text.find(placeholder, from)) {
    out.append(text.substr(from, at - from));
    out.append(version);
    from = at + placeholder.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace zorb::session::screens
