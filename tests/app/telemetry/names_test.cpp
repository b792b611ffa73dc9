/*
 * Checks the name tables of feature gates, store parameters and analytics events in two ways. One
 * test walks the gate and event enums by index and requires distinct names that look up the same
 * case again; the other pins selected names to literal texts, so a rename shows up as a failure.
 * Both lean on the enums running from 0 without gaps up to their count constants.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/telemetry/analytics_event.h"
#include "app/telemetry/feature_names.h"

namespace zorb::telemetry {
namespace {

TEST(FeatureNames, EveryCaseHasADistinctNameThatFindsItBack) {
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < kFeatureGateCount; ++i) {
    // A case added without raising the count would not be visited here.
    const auto gate = static_cast<FeatureGate>(i);
    const auto name = featureGateName(gate);
    EXPECT_FALSE(name.empty());
    // insert reports false when the name is already in the set, which means two gates share it.
    // The set stores views, so the names must have storage that outlives the loop.
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_EQ(featureGateNamed(name), gate);
  }
  // The real name is all lower case; the capital A shows that the lookup compares case.
  EXPECT_EQ(featureGateNamed("Allow_authless"), std::nullopt);

  std::set<std::string_view> events;
  for (std::size_t i = 0; i < kAnalyticsEventCount; ++i) {
    const auto event = static_cast<AnalyticsEvent>(i);
    EXPECT_TRUE(events.insert(analyticsEventName(event)).second) << analyticsEventName(event);
    EXPECT_EQ(analyticsEventNamed(analyticsEventName(event)), event);
  }
}

// A name cannot be derived from its case's spelling: uams is user_active_ms and deleteAccount is
// delete_account_confirmed. The literals here are therefore the reference.
TEST(FeatureNames, CasesMapToTheirFixedNames) {
  static const struct { std::string_view actual, expected; } cases[] = {
      {featureGateName(FeatureGate::advancedSettingsEnabled), "advanced_settings_enabled"},
      {featureGateName(FeatureGate::allowAuthless), "allow_authless"},
      {featureGateName(FeatureGate::ios26GlassNavigationBarEnabled), "ios_26_glass_navigation_bar_enabled"},
      {parameterStoreName(ParameterStoreName::settings), "settings"},
      {parameterStoreName(ParameterStoreName::lumora), "lumora"},
      {storeParameterName(StoreParameter::minimumAge), "minimum_age"},
      {storeParameterName(StoreParameter::rTimer2), "r_timer_2"},
      {storeParameterName(StoreParameter::iosLumoraAnimateYourPhotosCollapseAfterNOpens),
       "ios_lumora_animate_your_photos_collapse_after_n_opens"},
      {analyticsEventName(AnalyticsEvent::uams), "user_active_ms"},
      {analyticsEventName(AnalyticsEvent::feedms), "feed_active_ms"},
      {analyticsEventName(AnalyticsEvent::chatMessageSent), "chat_message_sent"},
      {analyticsEventName(AnalyticsEvent::typeaheads_fetched), "typeaheads_fetched"},
      {analyticsEventName(AnalyticsEvent::deleteAccount), "delete_account_confirmed"},
      {analyticsEventName(AnalyticsEvent::voiceModeLiveKitConnectAttempt), "voice_mode_connect_attempt_lk"},
      {analyticsEventName(AnalyticsEvent::newConversationFromSwipeStarted), "new_conversation_started_from_swipe"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
  // The count is one past the last case, so this value has no name; the function must still answer
  // and not read past its table.
  EXPECT_EQ(analyticsEventName(static_cast<AnalyticsEvent>(kAnalyticsEventCount)), "");
}

}  // namespace
}  // namespace zorb::telemetry
