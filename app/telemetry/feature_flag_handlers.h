// What happens when the feature-flag client finishes starting or switching
// its user: the outcome is logged as an analytics event and a log line, and
// the app-wide view model is told that the values changed.
//
// Threading: called from the client's completions on any thread; the
// announcements run on that thread.
// Example:
//   client.start(key, user, options, [&](auto error) {
//     handleFeatureFlagStart(analytics, client, clock, announcements, error, profile);
//   });
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/models/user_profile.h"
#include "app/telemetry/log_level.h"
#include "app/telemetry/zorb_analytics.h"
#include "platform/featureflags/feature_flag_fwd.h"

namespace zorb::telemetry {

// Where a log line goes: the app log unless the caller names its own.
using LogSink = std::function<void(std::string_view, LogLevel)>;

// The app-wide view model's signals; any of them may be left empty.
struct FeatureFlagAnnouncements {
  std::function<void()> statsigUpdated;
  std::function<void(bool)> didLoadStatsig;
  std::function<void()> personalitiesUpdated;
  std::function<void()> objectWillChange;
};

std::string_view valueSourceText(featureflags::ValueSource source);
std::optional<std::string_view> valueReasonText(std::optional<featureflags::ValueReason> reason);

void handleFeatureFlagStart(ZorbAnalytics& analytics, const featureflags::FeatureFlagClient& client,
                            const runtime::Clock& clock, const FeatureFlagAnnouncements& announce,
                            const std::optional<std::string>& error,
                            const std::optional<models::UserProfile>& profile, const LogSink& log = nullptr);

void handleFeatureFlagUserUpdate(ZorbAnalytics& analytics, const FeatureFlagAnnouncements& announce,
                                 const std::optional<std::string>& error, const std::string& userID,
                                 const std::function<void()>& completion);

void publishFeatureFlagsUpdated(const FeatureFlagAnnouncements& announce);

}  // namespace zorb::telemetry
