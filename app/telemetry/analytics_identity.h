// Telling the analytics services who the user is: the user's analytics
// properties, the feature-flag user, the crash reporter's and the customer
// messaging's user, identify and reset, and the ad network's conversion value.
//
// Threading: main loop (the clients themselves take any thread).
// Ownership: every client is borrowed for the call.
// Example:
//   identifyUser(clients, profile.userID, properties, locale, settings, nullptr);
//   setCrashReporterUser(reporter, profile.userID, properties);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/models/user_profile.h"
#include "app/telemetry/feature_flag_handlers.h"
#include "app/telemetry/zorb_analytics.h"
#include "platform/analytics/product_analytics_client.h"
#include "platform/crashreport/crash_reporter.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/foundation/user_defaults.h"
#include "platform/messaging/messaging_client.h"

namespace zorb::telemetry {

using UserProperties = models::ProfileUserProperties;

// What the user manager holds for the two settings keys; absent when there is
// no user manager.
struct UserManagerSettings {
  bool enableNSFWVoice = false;
  bool enableKidsMode = false;
  std::optional<std::int64_t> birthYear;  // the cached profile's, else the stored anonymous one
  int currentYear = 0;
};

// Keys in order: name, vaneUsername?, hasChatgpt, email?, birthYear?,
// signInMethod?, domricWaitlisted, lumoraWaitlisted, then enableNSFW and
// enableKidsMode when there is a user manager.
std::vector<std::pair<std::string, std::string>> analyticsProperties(
    const UserProperties& properties, const std::optional<UserManagerSettings>& userManager);

featureflags::FeatureFlagUser featureFlagUser(const std::string& userID, const std::string& locale,
                                              const UserProperties& properties,
                                              const std::optional<UserManagerSettings>& userManager);

void setCrashReporterUser(crashreport::CrashReporter& reporter, const std::string& userID,
                          const UserProperties& properties);

void setMessagingUserAttributes(messaging::MessagingClient& messaging, const std::string& userID,
                                const UserProperties& properties);

struct AnalyticsClients {
  featureflags::FeatureFlagClient* featureFlags = nullptr;
  analytics::ProductAnalyticsClient* productAnalytics = nullptr;
  ZorbAnalytics* analytics = nullptr;  // for the update handler's events
  FeatureFlagAnnouncements announce;
};

void identifyUser(AnalyticsClients& clients, const std::string& userID, const UserProperties& properties,
                  const std::string& locale, const std::optional<UserManagerSettings>& userManager,
                  std::function<void()> completion);

// Forgets the user: a feature-flag user with the locale only, and a reset
// product-analytics client.
void resetUser(AnalyticsClients& clients, const std::string& locale);

// The integer under "SKANLastConversionValue", if one is stored.
std::optional<std::int64_t> storedConversionValue(const foundation::UserDefaults& defaults);

// The outcome of the ad network's conversion-value update.
struct AdNetworkError {
  std::string localizedDescription;
  std::optional<std::int64_t> code;  // set for the ad network's own errors
};
void handleConversionValueUpdate(ZorbAnalytics& analytics, foundation::UserDefaults& defaults,
                                 const std::optional<AdNetworkError>& error);

}  // namespace zorb::telemetry
