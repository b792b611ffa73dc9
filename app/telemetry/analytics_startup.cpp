/*
 * Brings up telemetry, feature flags and product analytics from one borrowed context. The cached
 * profile is decoded once, and copies of it go to the deferred telemetry job and the feature-flag
 * callback, so both see the same user. Only the result of opening product analytics reaches the
 * caller; feature-flag errors go to their handler instead.
 */
#include "app/telemetry/analytics_startup.h"

#include "app/telemetry/app_log.h"
#include "app/telemetry/chronosphere.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_coding.h"

namespace zorb::telemetry {

std::optional<models::UserProfile> cachedUserProfile(const foundation::UserDefaults& defaults) {
  const auto text = defaults.string("cachedUserProfile");
  if (!text) return std::nullopt;
  return models::UserProfile::fromRawValue(*text);
}

Result<std::unique_ptr<analytics::ProductAnalyticsClient>> startAnalytics(const AnalyticsStartContext& c,
                                                                          const AnalyticsStartSettings& settings) {
  // Held by value so the feature-flag callback can keep its own copy after this call returns.
  const LogSink log = c.log ? c.log : LogSink(logMessage);
  log("Starting ZorbAnalytics. locale identifier: " + c.localeIdentifier, LogLevel::info);
  const auto profile = cachedUserProfile(*c.defaults);

  // With a host set but no registry, the set-up is skipped without a log line.
  if (settings.telemetry.collectorHost.empty()) {
    log("Telemetry is off: no collector host is set", LogLevel::info);
  } else if (c.telemetryRegistry) {
    // Captures copies, not `c`, because the job runs after this function returns. The shared
    // registry stays alive until then; `analytics` is a bare pointer, which is why `owner` is
    // checked first.
    c.loop->async([profile, telemetry = settings.telemetry, environment = c.telemetry, analytics = c.analytics,
                   registry = c.telemetryRegistry, owner = c.owner] {
      // An unset owner means no lifetime check; a set one that has expired drops the job.
      if (owner && owner->expired()) return;
      configureTelemetry(profile, telemetry, environment, *registry, analytics);
    });
  }

  // Stays empty without a cached profile, and the client is then started with no user.
  std::optional<featureflags::FeatureFlagUser> user;
  if (profile) {
    user = featureFlagUser(profile->userID, c.localeIdentifier,
                           profile->userProperties(c.chatgptAppInstalled, c.domricWaitlisted, c.lumoraWaitlisted),
                           c.userManager);
  }
  featureflags::FeatureFlagOptions options;
  options.initTimeoutSeconds = 10;
  options.enableAutoValueUpdate = true;
  options.bootstrapPath = settings.featureFlags.bootstrapPath;
  options.overridePath = settings.featureFlags.overridePath;
  auto* client = c.featureFlags;
  // The callback dereferences `analytics`, the client and the clock, so all three must be non-null
  // and still exist when it runs.
  c.featureFlags->start(settings.featureFlags.clientKey, user, options,
                        [analytics = c.analytics, client, clock = c.clock, announce = c.announce,
                         profile, log](std::optional<std::string> error) {
                          handleFeatureFlagStart(*analytics, *client, *clock, announce, error, profile, log);
                        });

  analytics::ProductAnalyticsClient::Options productOptions;
  productOptions.token = settings.productAnalyticsToken;
  productOptions.databasePath = c.productAnalyticsDatabasePath;
  productOptions.flushInterval = std::chrono::seconds(60);
  productOptions.trackAutomaticEvents = true;
  productOptions.endpoint = settings.productAnalyticsEndpoint;
  return analytics::ProductAnalyticsClient::open(std::move(productOptions), *c.loop, c.uploader);
}

std::shared_ptr<ChronosphereProtocol> configureTelemetry(const std::optional<models::UserProfile>& profile,
                                                         const TelemetrySettings& settings,
                                                         const TelemetryEnvironment& environment,
                                                         ChronosphereRegistry& registry, ZorbAnalytics* analytics) {
  auto client = Chronosphere::setUp(registry, appTelemetryConfiguration(settings), environment);
  // Passes on whatever `setUp` returned, null included; only `setUser` needs a client.
  if (analytics) analytics->setTelemetry(client);
  if (profile && client) client->setUser(models::ChronoUserProfile::fromProfile(*profile));
  return client;
}

}  // namespace zorb::telemetry
