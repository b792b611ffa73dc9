/*
 * Turns app events into calls on up to three destinations and derives timing events from stored
 * wall-clock starts. The timing functions and the count flush all end in logEvent, which builds
 * the text properties once and then checks the trackers for each destination. The count table has
 * its own lock, whereas the timers have none and so depend on staying on one thread. A token or
 * active-time start is cleared by the call that logs it, so logging again without a new start
 * sends nothing.
 */
#include "app/telemetry/zorb_analytics.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/telemetry/app_log.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"

namespace zorb::telemetry {
namespace {

// The order must follow the QueryType enumerators, because both conversions below use the index as
// the enum value: index 3 is "think" and QueryType::think. A new query type has to go in the same
// place in both.
constexpr std::array<std::string_view, 8> kQueryTypes = {
    "text", "plumbex", "plumbexer", "think", "image", "editImage", "imageUnderstanding", "fileUnderstanding"};

// 24 hours: 24 * 60 * 60 * 1000 ms. A longer active span is dropped.
constexpr double kMaxActiveMilliseconds = 86'400'000;
constexpr double kDefaultFirstTokenThreshold = 10000;

bool contains(const Trackers& trackers, AllowedTracker tracker) {
  return std::find(trackers.begin(), trackers.end(), tracker) != trackers.end();
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The properties that carry what a person or a model wrote: they go to
// product analytics only, never into the feature-flag service's event log.
constexpr std::array<std::string_view, 2> kWrittenTextKeys = {"text", "prompt"};

// Works on its own copy, so the caller's map still has the written text when it reaches product
// analytics.
std::map<std::string, std::string> withoutWrittenText(std::map<std::string, std::string> properties) {
  for (std::string_view key : kWrittenTextKeys) properties.erase(std::string(key));
  return properties;
}

}  // namespace

std::optional<std::string> lastAssistantResponseId(const std::vector<models::Message>& messages) {
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    // The search ends at the newest assistant message even when that one has no id; an older
    // reply's id is not used instead.
    if (it->sender == models::Sender::zorb) return it->responseID;
  }
  return std::nullopt;
}

std::string_view queryTypeRawValue(QueryType type) { return kQueryTypes[static_cast<std::size_t>(type)]; }

std::optional<QueryType> queryTypeFromRawValue(std::string_view raw) {
  for (std::size_t i = 0; i < kQueryTypes.size(); ++i) {
    if (kQueryTypes[i] == raw) return static_cast<QueryType>(i);
  }
  return std::nullopt;
}

ZorbAnalytics::ZorbAnalytics(Destinations destinations, std::function<AnalyticsBaseInfo()> baseInfo,
                             runtime::Clock& clock)
    : destinations_(destinations),
      productAnalytics_(destinations.productAnalytics),
      baseInfo_(std::move(baseInfo)),
      clock_(clock) {}

// The event's own properties are written last and so win over base ones with the same key: the
// response id passed to logFirstTokenTime replaces the last reply's. A property without a value is
// skipped and leaves the base entry in place.
std::map<std::string, std::string> ZorbAnalytics::eventProperties(
    std::optional<double> value, const std::optional<AnalyticsProperties>& properties) const {
  const AnalyticsBaseInfo info = baseInfo_ ? baseInfo_() : AnalyticsBaseInfo{};
  std::map<std::string, std::string> out;
  // Version 1.2 with build 34 gives "v1.2x34"; with neither known the result is "vx".
  out["buildDetails"] = "v" + info.shortVersion.value_or("") + "x" + info.buildVersion.value_or("");
  out["app_name"] = "Zorb iOS";
  if (info.credentials) {
    const auto& c = *info.credentials;
    out["authentication"] = c.signedIn ? "[Authed] " + c.sessionId.value_or("No Session ID")
                                       : "[Anon] " + c.anonymousUserId;
  }
  if (value) out["value"] = describeDouble(*value);
  if (info.serverConversationId) {
    out["conversationID"] = *info.serverConversationId;
    out["conversation_id"] = *info.serverConversationId;
  }
  if (info.lastResponseId) out["response_chat_item_id"] = *info.lastResponseId;
  if (info.selectedModelId) out["model_id"] = *info.selectedModelId;
  if (properties) {
    for (const auto& [key, v] : *properties) {
      if (v) out[key] = describeAnalyticsValue(*v);
    }
  }
  return out;
}

void ZorbAnalytics::logEvent(const std::string& name, std::optional<double> value,
                             const std::optional<AnalyticsProperties>& properties,
                             const Trackers& trackers) {
  auto text = eventProperties(value, properties);
  if (contains(trackers, AllowedTracker::statsig) && destinations_.featureFlags) {
    // An event without a value is logged here as 1, while the text properties then have no "value"
    // entry.
    destinations_.featureFlags->logEvent(name, value.value_or(1), withoutWrittenText(text));
  }
  if (destinations_.mainLoop && contains(trackers, AllowedTracker::chronosphere)) {
    // The task captures the slot and copies of the name and value, not this object, so it does not
    // depend on the object still existing when it runs.
    destinations_.mainLoop->async([name, value, slot = telemetry_] {
      auto client = slot->get();
      if (!client) return;
      // A value makes the event a histogram sample; without one it adds 1 to a counter of the same
      // name.
      if (value) {
        client->recordHistogram(name, *value);
      } else {
        client->recordCounter(name, std::int64_t{1});
      }
    });
  }
  if (contains(trackers, AllowedTracker::mixpanel)) {
    // The pointer is loaded once, so the null test and the call see the same client even if
    // setProductAnalytics runs in between.
    if (auto* productAnalytics = productAnalytics_.load()) productAnalytics->track(name, text);
  }
}

std::optional<models::AnalyticsConfig> ZorbAnalytics::analyticsConfig() const {
  if (!destinations_.featureFlags) return std::nullopt;
  const auto config = destinations_.featureFlags->getDynamicConfig("ios_analytics_config");
  auto json = foundation::Json::parse(config.value.dump(), nullptr, false);
  return models::AnalyticsConfig::fromDynamicConfig(
      json, [](int level, std::string_view line) { logMessage(line, static_cast<LogLevel>(level)); });
}

Trackers ZorbAnalytics::procedureStartTrackers(const std::string& eventName) const {
  auto config = analyticsConfig();
  if (!config) {
    logMessage("FALLING BACK to empty analytics config", LogLevel::warning);
    return trackersWithoutProductAnalytics();
  }
  // Product analytics gets the start event only when the config switches network tracking on and
  // does not exclude this name.
  if (!config->trackNetworkWithMixpanel || contains(config->excludedEvents, eventName)) {
    return trackersWithoutProductAnalytics();
  }
  return allTrackers();
}

void ZorbAnalytics::incrementEventCount(AnalyticsEvent event) {
  std::lock_guard lock(countsMutex_);
  ++eventCounts_[std::string(analyticsEventName(event))];
}

void ZorbAnalytics::flushEventCounts() {
  std::map<std::string, std::int64_t> counts;
  {
    std::lock_guard lock(countsMutex_);
    // Swapping empties the table in one step: later increments count towards the next flush, and
    // logEvent runs without the lock. An event counted three times goes out once, with value 3.
    counts.swap(eventCounts_);
  }
  for (const auto& [name, count] : counts) {
    logEvent(name, static_cast<double>(count), std::nullopt, allTrackers());
  }
}

double ZorbAnalytics::secondsSince(runtime::Clock::WallTime since) const {
  return std::chrono::duration<double>(clock_.wallNow() - since).count();
}

void ZorbAnalytics::turnSent() {
  firstTokenStartedAt_ = clock_.wallNow();
  // Both timers share one start but are cleared separately, so logging the first token leaves the
  // last-token timer running.
  lastTokenStartedAt_ = firstTokenStartedAt_;
}

void ZorbAnalytics::logFirstTokenTime(QueryType queryType, const std::string& responseId) {
  if (!firstTokenStartedAt_) return;
  const double elapsed = secondsSince(*firstTokenStartedAt_);
  std::vector<std::string> excluded;
  double threshold = kDefaultFirstTokenThreshold;
  if (auto config = analyticsConfig()) {
    excluded = config->excludedEvents;
    threshold = config->firstTokenThreshold;
  } else {
    // Without a config the exclusion list stays empty and the threshold stays at 10000 ms.
    logMessage("FALLING BACK to empty analytics config", LogLevel::warning);
  }
  const double ms = elapsed * 1000;
  Trackers trackers = trackersWithoutProductAnalytics();
  // With the default threshold, 12000 ms also goes to product analytics, while 8000 ms or exactly
  // 10000 ms does not.
  if (ms > threshold && !contains(excluded, "first_token_ms")) trackers = allTrackers();
  logEvent("first_token_ms", ms,
           AnalyticsProperties{{"queryType", std::string(queryTypeRawValue(queryType))},
                               {"duration", ms},
                               {"response_chat_item_id", responseId}},
           trackers);
  // Later tokens of the same turn now return at the top, until turnSent sets a new start.
  firstTokenStartedAt_.reset();
}

void ZorbAnalytics::logLastTokenTime() {
  if (!lastTokenStartedAt_) return;
  logEvent("last_token_ms", secondsSince(*lastTokenStartedAt_) * 1000, std::nullopt,
           trackersWithoutProductAnalytics());
  lastTokenStartedAt_.reset();
}

void ZorbAnalytics::logInputTime(std::optional<bool> showingTypeaheads) {
  // Typing time is added up by addInputDuration; with nothing added there is no event and no
  // reset.
  if (!(inputDuration_ > 0)) return;
  std::optional<AnalyticsProperties> properties;
  if (showingTypeaheads) properties = AnalyticsProperties{{"showingTypeaheads", *showingTypeaheads}};
  logEvent("input_ms", inputDuration_ * 1000, properties, trackersWithoutProductAnalytics());
  inputStartedAt_.reset();
  inputDuration_ = 0;
}

// `since` must hold a value, which both callers check. It is cleared before the range test, so a
// span that is out of range is discarded and not tried again.
void ZorbAnalytics::logActiveSpan(std::optional<runtime::Clock::WallTime>& since, bool background) {
  // Fractions are cut, not rounded: 1.2345 s becomes 1234 ms. Wall time can be set back or jump
  // ahead, hence the range test below.
  const double ms = std::trunc(secondsSince(*since) * 1000);
  since.reset();
  if (ms < 0 || ms > kMaxActiveMilliseconds) return;
  std::optional<AnalyticsProperties> properties;
  if (background) properties = AnalyticsProperties{{"background", true}};
  // The value is the whole number of milliseconds.
  logEvent("user_active_ms", ms, properties, allTrackers());
  if (!background && destinations_.featureFlags) destinations_.featureFlags->flush();
}

void ZorbAnalytics::logUserActiveTime() {
  if (voiceBackgroundSince_) logActiveSpan(voiceBackgroundSince_, true);
}

void ZorbAnalytics::logForegroundActiveTime() {
  if (activeSince_) logActiveSpan(activeSince_, false);
}

void ZorbAnalytics::sceneDidBecomeActive() {
  activeSince_ = clock_.wallNow();
  logUserActiveTime();
}

void ZorbAnalytics::sceneWillResignActive(bool voiceModePresented) {
  logForegroundActiveTime();
  inputStartedAt_.reset();
  inputDuration_ = 0;
  flushEventCounts();
  // Set last, this start is closed by logUserActiveTime, normally when the scene becomes active
  // again.
  if (voiceModePresented) voiceBackgroundSince_ = clock_.wallNow();
}

}  // namespace zorb::telemetry
