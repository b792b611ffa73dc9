/*
 * Decides whether to show the update banner by comparing version texts, and reads and writes its
 * config. The decision runs from shouldShow() through appVersionIsNewer() to a comparison that
 * walks both texts side by side. Digit runs are compared as numbers, everything else byte by byte.
 */
#include "app/models/update_banner_config.h"

#include "app/models/json_records.h"
#include "platform/foundation/json_coding.h"

namespace zorb::models {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// -1, 0 or 1 as a is ordered before, with or after b.
int compareNumerically(std::string_view a, std::string_view b) {
  // Each text has its own cursor because equal numbers can differ in length: "01" and "1" move
  // them by 2 and 1.
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t endA = i;
      std::size_t endB = j;
      while (endA < a.size() && isDigit(a[endA])) ++endA;
      while (endB < b.size() && isDigit(b[endB])) ++endB;
      std::string_view runA = a.substr(i, endA - i);
      std::string_view runB = b.substr(j, endB - j);
      while (runA.size() > 1 && runA.front() == '0') runA.remove_prefix(1);
      while (runB.size() > 1 && runB.front() == '0') runB.remove_prefix(1);
      // With leading zeros gone, the longer run is the larger number: "10" beats "9" by 2 digits
      // to 1. No integer is parsed, so a run of any length cannot overflow.
      if (runA.size() != runB.size()) return runA.size() < runB.size() ? -1 : 1;
      // Runs of equal length sort as text just as they do as numbers.
      if (int c = runA.compare(runB); c != 0) return c < 0 ? -1 : 1;
      i = endA;
      j = endB;
      continue;
    }
    // The casts keep bytes above 127 ordered after ASCII even where char is signed.
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  if (i == a.size() && j == b.size()) return 0;
  // The text that ends first is the older one, so "1.2.0" counts as newer than "1.2".
  return i == a.size() ? -1 : 1;
}
}  // namespace

bool appVersionIsNewer(std::string_view latest, std::string_view appVersion) {
  return compareNumerically(latest, appVersion) > 0;
}

bool UpdateBannerConfig::shouldShow(std::string_view appVersion, bool conversationHasMessages) const {
  if (!latest) return false;
  // Against an empty text even "0.0.0" would be newer; with the substitute, an unknown version
  // needs at least something like "0.0.1".
  if (!appVersionIsNewer(*latest, appVersion.empty() ? "0.0.0" : appVersion)) return false;
  return shownEvenWhenHasMessages.value_or(false) || !conversationHasMessages;
}

UpdateBannerConfig UpdateBannerConfig::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  UpdateBannerConfig c;
  c.latest = d.optional<std::string>("latest");
  c.shownEvenWhenHasMessages = d.optional<bool>("shownEvenWhenHasMessages");
  c.message = d.optional<std::string>("message");
  return c;
}

void UpdateBannerConfig::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("latest", latest);
  e.setIfPresent("shownEvenWhenHasMessages", shownEvenWhenHasMessages);
  e.setIfPresent("message", message);
}

std::optional<UpdateBannerConfig> UpdateBannerConfig::fromDynamicConfig(const Json& value,
                                                                        const ModelLogger& log) {
  return readDynamicConfig<UpdateBannerConfig>(
      value,
      {.invalidObjectPrefix = "Invalid UpdateBannerConfig JSON object: ",
       .decodeFailurePrefix = "Error decoding update banner config: ",
       .decodeFailureLevel = kLogWarning},
      log);
}

}  // namespace zorb::models
