// Version checks against the running app's version (its short version
// string, "0.0.0" when the bundle has none). Versions compare as text with
// digit runs compared by value: "1.10" is newer than "1.9", and "1.2.0" is
// newer than "1.2".
//
// Pure functions; any thread.
//
//   if (appVersionIsNewer(banner.version, bundle.shortVersionString())) showUpdateBanner();
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/telemetry/common_resource_builder.h"

namespace zorb::appui {

// The bundle's "CFBundleShortVersionString" and "CFBundleVersion" entries;
// nothing without information entries or without the entry.
std::optional<std::string> shortVersionString(const telemetry::BundleInfo* bundleInfo);
std::optional<std::string> buildVersionString(const telemetry::BundleInfo* bundleInfo);

// <0, 0 or >0 as `a` orders before, the same as or after `b`.
int compareVersionsNumerically(std::string_view a, std::string_view b);

// True when `version` is strictly newer than the app's.
bool appVersionIsNewer(std::string_view version, std::optional<std::string_view> appVersion);

// True when minimum <= app version <= maximum.
bool appVersionIsInRange(std::string_view minimum, std::string_view maximum,
                         std::optional<std::string_view> appVersion);

}  // namespace zorb::appui
