#include "app/telemetry/feature_flag_handlers.h"

#include <array>

#include "app/telemetry/app_log.h"
#include "platform/featureflags/feature_flag_client.h"

namespace zorb::telemetry {
namespace {

constexpr std::array<std::string_view, 8> kSources = {
    "Uninitialized", "Loading", "NoValues", "Network", "NetworkNotModified", "Cache", "Bootstrap", "InvalidBootstrap"};
constexpr std::array<std::string_view, 5> kReasons = {
    "Recognized", "Unrecognized", "Sticky", "LocalOverride", "StableIDMismatch"};

AnalyticsValue textOrNull(std::optional<std::string_view> text) {
  return text ? AnalyticsValue{std::string(*text)} : AnalyticsValue{AnalyticsNull{}};
}

void announceValues(const FeatureFlagAnnouncements& announce) {
  if (announce.statsigUpdated) announce.statsigUpdated();
  if (announce.didLoadStatsig) announce.didLoadStatsig(true);
}

}  // namespace

std::string_view valueSourceText(featureflags::ValueSource source) {
  const auto index = static_cast<std::size_t>(source);
  return index < kSources.size() ? kSources[index] : "Uninitialized";
}

std::optional<std::string_view> valueReasonText(std::optional<featureflags::ValueReason> reason) {
  if (!reason) return std::nullopt;
  const auto index = static_cast<std::size_t>(*reason);
  if (index >= kReasons.size()) return std::nullopt;
  return kReasons[index];
}

void handleFeatureFlagStart(ZorbAnalytics& analytics, const featureflags::FeatureFlagClient& client,
                            const runtime::Clock& clock, const FeatureFlagAnnouncements& announce,
                            const std::optional<std::string>& error,
                            const std::optional<models::UserProfile>& profile, const LogSink& log) {
  const LogSink line = log ? log : LogSink(logMessage);
  const auto details = client.details();
  AnalyticsValue minutesAgo = AnalyticsNull{};
  if (details.receivedAtMs) {
    const double nowSeconds = std::chrono::duration<double>(clock.wallNow().time_since_epoch()).count();
    const double seconds = nowSeconds - static_cast<double>(*details.receivedAtMs) / 1000.0;
    minutesAgo = static_cast<std::int64_t>(seconds / 60);  // truncated toward zero
  }
  AnalyticsProperties properties{
      {"userID", profile ? AnalyticsValue{profile->userID} : AnalyticsValue{AnalyticsNull{}}},
      {"responseSource", std::string(valueSourceText(details.source))},
      {"responseReason", textOrNull(valueReasonText(details.reason))},
      {"receivedAtMinutesAgo", minutesAgo},
  };
  if (error) {
    properties["error"] = *error;
    analytics.logEvent("statsig_init_error", std::nullopt, properties, allTrackers());
    line("Statsig finished with error [" + *error + "]", LogLevel::info);
    return;
  }
  line("Statsig finished, emitting objectWillChange", LogLevel::info);
  announceValues(announce);
  if (announce.personalitiesUpdated) announce.personalitiesUpdated();
  if (announce.objectWillChange) announce.objectWillChange();
  analytics.logEvent("statsig_init_success", std::nullopt, properties, allTrackers());
}

void handleFeatureFlagUserUpdate(ZorbAnalytics& analytics, const FeatureFlagAnnouncements& announce,
                                 const std::optional<std::string>& error, const std::string& userID,
                                 const std::function<void()>& completion) {
  if (error) {
    analytics.logEvent("statsig_update_error", std::nullopt,
                       AnalyticsProperties{{"error", *error}, {"userID", userID}}, allTrackers());
    logMessage("Statsig updated user with error [" + *error + "]", LogLevel::info);
  } else {
    logMessage("Statsig update finished, emitting objectWillChange", LogLevel::info);
  }
  announceValues(announce);
  if (announce.personalitiesUpdated) announce.personalitiesUpdated();
  if (completion) completion();
}

void publishFeatureFlagsUpdated(const FeatureFlagAnnouncements& announce) { announceValues(announce); }

}  // namespace zorb::telemetry
