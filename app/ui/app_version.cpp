/*
 * Reads version entries from a bundle and orders version strings. Both checks substitute the
 * default for an absent app version and then rely on one comparison, which walks the two texts in
 * step and stops at the first difference. Digit runs are never converted to integers, so their
 * length cannot cause overflow.
 */
#include "app/ui/app_version.h"

namespace zorb::appui {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view appVersionOrDefault(std::optional<std::string_view> appVersion) {
  return appVersion ? *appVersion : std::string_view("0.0.0");
}

std::optional<std::string> entry(const telemetry::BundleInfo* bundleInfo, const char* key) {
  if (!bundleInfo) return std::nullopt;
  auto it = bundleInfo->find(key);
  if (it == bundleInfo->end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::optional<std::string> shortVersionString(const telemetry::BundleInfo* bundleInfo) {
  return entry(bundleInfo, "CFBundleShortVersionString");
}

std::optional<std::string> buildVersionString(const telemetry::BundleInfo* bundleInfo) {
  return entry(bundleInfo, "CFBundleVersion");
}

int compareVersionsNumerically(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      // Compare digit runs by value: skip leading zeros, then longer wins,
      // then the first differing digit.
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      size_t ei = i, ej = j;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      // With zeros skipped, the longer run is the larger number: 1.10 against 1.9 meets runs of 2
      // and 1 digits and answers 1. A run of zeros alone has length 0 here, so 0 and 00 tie.
      if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
      for (; i < ei; ++i, ++j) {
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
      }
      continue;
    }
    // Comparing as unsigned bytes gives the same order whether the platform's char is signed or
    // not.
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool appVersionIsNewer(std::string_view version, std::optional<std::string_view> appVersion) {
  return compareVersionsNumerically(version, appVersionOrDefault(appVersion)) > 0;
}

bool appVersionIsInRange(std::string_view minimum, std::string_view maximum,
                         std::optional<std::string_view> appVersion) {
  const auto app = appVersionOrDefault(appVersion);
  // Leftover text counts as newer, so a maximum of 1.2 excludes app version 1.2.0.
  return compareVersionsNumerically(minimum, app) <= 0 && compareVersionsNumerically(maximum, app) >= 0;
}

}  // namespace zorb::appui
