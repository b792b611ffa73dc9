// Starting the analytics layer at launch, in order: the locale line, the
// cached profile, the telemetry set-up scheduled on the main loop (it runs
// after `startAnalytics` returns, so events before it reach the no-op
// telemetry client), the feature-flag client with the user and its options,
// and last the product-analytics client. Every key, token and endpoint is a
// setting the app is started with; without a collector host there is
// nowhere to export to, so the telemetry set-up is left out and events keep
// reaching the no-op telemetry client.
//
// Threading: main loop.
// Ownership: the context's clients and loop are borrowed and must outlive
// the started services; the caller owns the product-analytics client.
// Example:
//   auto productAnalytics = startAnalytics(context, {.productAnalyticsToken = token, .telemetry = telemetry});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/models/user_profile.h"
#include "app/telemetry/analytics_identity.h"
#include "app/telemetry/chronosphere_configuration.h"
#include "app/telemetry/chronosphere_protocol.h"
#include "app/telemetry/feature_flag_handlers.h"
#include "app/telemetry/telemetry_environment.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/featureflags/feature_flag_settings.h"

namespace zorb::telemetry {

class ChronosphereRegistry;

struct AnalyticsStartSettings {
  featureflags::FeatureFlagSettings featureFlags;
  std::string productAnalyticsToken;
  std::string productAnalyticsEndpoint;  // empty: upload off
  TelemetrySettings telemetry;
};

struct AnalyticsStartContext {
  runtime::MainLoop* loop = nullptr;
  const runtime::Clock* clock = nullptr;
  const foundation::UserDefaults* defaults = nullptr;
  std::string localeIdentifier;
  featureflags::FeatureFlagClient* featureFlags = nullptr;
  ZorbAnalytics* analytics = nullptr;
  FeatureFlagAnnouncements announce;
  std::optional<UserManagerSettings> userManager;
  // What the profile does not hold.
  bool chatgptAppInstalled = false;
  bool domricWaitlisted = false;
  bool lumoraWaitlisted = false;
  TelemetryEnvironment telemetry;
  // The app's registry its telemetry client is set up in; none: the
  // telemetry set-up is left out.
  std::shared_ptr<ChronosphereRegistry> telemetryRegistry;
  std::string productAnalyticsDatabasePath = ":memory:";
  analytics::ProductAnalyticsClient::Uploader uploader;
  // Where the start's own lines go; none: the app log (`logMessage`).
  LogSink log;
  // When set, the telemetry set-up scheduled on the loop runs only while
  // this is alive: the owner of `analytics` may go before the loop runs it.
  std::optional<std::weak_ptr<const void>> owner;
};

// The profile stored under "cachedUserProfile", if it decodes.
std::optional<models::UserProfile> cachedUserProfile(const foundation::UserDefaults& defaults);

// Starts the services; the product-analytics client, or the error when its
// queue cannot be opened (the other services are started either way).
Result<std::unique_ptr<analytics::ProductAnalyticsClient>> startAnalytics(const AnalyticsStartContext& context,
                                                                          const AnalyticsStartSettings& settings);

// Sets the telemetry client up in `registry` with the app's configuration
// and, with a profile, gives it the user; keeps the client on `analytics`.
std::shared_ptr<ChronosphereProtocol> configureTelemetry(const std::optional<models::UserProfile>& profile,
                                                         const TelemetrySettings& settings,
                                                         const TelemetryEnvironment& environment,
                                                         ChronosphereRegistry& registry, ZorbAnalytics* analytics);

}  // namespace zorb::telemetry
