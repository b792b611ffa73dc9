// WhatsNewSheet and WhatsNewConfig: the announcements of new features that
// the remote dynamic config "ios_whats_new_sheet" lists, and the rules that
// pick the one to show.
//
// A config is {"sheets": [...]}; a sheet's JSON keys are its field names.
// One missing required key or wrongly typed value makes the whole config
// undecodable. `decodeSheets` logs what failed and gives nothing, so the
// caller shows nothing.
//
// Plain values and pure functions; any thread.
//
//   auto sheets = WhatsNewConfig::decodeSheets(flags.dynamicConfig(kWhatsNewConfigName), log);
//   auto chosen = chooseWhatsNewSheet(sheets.value_or({}), appVersion, dismissedIDs, appOpenCount);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/model_logger.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::session::screens {

inline constexpr const char* kWhatsNewConfigName = "ios_whats_new_sheet";
// Where the ids of dismissed announcements are kept (a list of texts).
inline constexpr const char* kDismissedWhatsNewSheetIDsKey = "dismissedWhatsNewSheetIDs";
// The app shell's count of app opens.
inline constexpr const char* kAppOpenCountKey = "appOpenCount";
// Replaced by the app version in a title or description.
inline constexpr const char* kAppVersionPlaceholder = "$(CURRENT_APP_VERSION)";
// The app version when the bundle has none.
inline constexpr const char* kUnknownAppVersion = "0.0.0";

struct WhatsNewSheet {
  std::string id;
  std::string shownRangeStart;  // lowest app version that shows it, inclusive
  std::string shownRangeEnd;    // highest, inclusive
  std::string title;
  std::string description;  // markdown
  std::optional<std::string> image;
  std::optional<std::string> buttonTitle;
  std::optional<std::string> buttonDeeplink;

  static WhatsNewSheet decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  friend bool operator==(const WhatsNewSheet&, const WhatsNewSheet&) = default;
};

struct WhatsNewConfig {
  std::vector<WhatsNewSheet> sheets;

  // The sheets of a dynamic config's value dictionary; nothing (after a log
  // line) when it is not a JSON object or does not decode.
  static std::optional<std::vector<WhatsNewSheet>> decodeSheets(const foundation::Json& value,
                                                                const models::ModelLogger& log);

  static WhatsNewConfig decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

// The first sheet, in list order, whose version range holds `appVersion`
// ("0.0.0" when absent), whose id is not dismissed, provided the app has
// been opened more than once. At most one per call.
std::optional<WhatsNewSheet> chooseWhatsNewSheet(const std::vector<WhatsNewSheet>& sheets,
                                                 std::optional<std::string_view> appVersion,
                                                 const std::vector<std::string>& dismissedIDs,
                                                 std::int64_t appOpenCount);

// `text` with every occurrence of the version placeholder replaced.
std::string replacingAppVersionPlaceholder(std::string_view text, std::optional<std::string_view> appVersion);

}  // namespace zorb::session::screens
