// The app's one entry point for analytics events, with the timing events
// (first and last token, input, active time) and the event-count table.
//
// `logEvent` enriches each event with the base properties (build, app name,
// authentication, the selected conversation, the last reply, the selected
// model), turns every value into text and hands it, in this order, to the
// feature-flag event log (at once), the telemetry client (a task posted on
// the main loop) and product analytics (at once), as the trackers ask. The
// properties holding what a person or a model wrote ("text", "prompt") go
// to product analytics only: the feature-flag event log gets the rest.
//
// Threading: `logEvent`, `incrementEventCount` and `flushEventCounts` may be
// called from any thread; the timing functions live on the main loop.
// Ownership: the clients, the loop and the clock are borrowed and must
// outlive this object; a null client is a destination switched off.
// Example:
//   analytics.logEvent("chat_message_sent", std::nullopt, {}, allTrackers());
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/models/analytics_config.h"
#include "app/models/message.h"
#include "app/telemetry/analytics_event.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/chronosphere_protocol.h"
#include "platform/analytics/product_analytics_client.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"

namespace zorb::featureflags {
class FeatureFlagClient;
}  // namespace zorb::featureflags

namespace zorb::telemetry {

// The current sign-in credentials as analytics describes them.
struct AnalyticsCredentials {
  bool signedIn = false;
  std::optional<std::string> sessionId;  // signed in
  std::string anonymousUserId;           // anonymous
};

// What the app currently knows for the base properties; filled by the app
// shell from the session model, the conversation store and the user manager.
struct AnalyticsBaseInfo {
  std::optional<std::string> shortVersion;
  std::optional<std::string> buildVersion;
  std::optional<AnalyticsCredentials> credentials;
  std::optional<std::string> serverConversationId;
  std::optional<std::string> lastResponseId;  // see lastAssistantResponseId
  std::optional<std::string> selectedModelId;  // when the user manager exists
};

// The response id of the last assistant message of the shown branch, if that
// message has one.
std::optional<std::string> lastAssistantResponseId(const std::vector<models::Message>& messages);

enum class QueryType { text, plumbex, plumbexer, think, image, editImage, imageUnderstanding, fileUnderstanding };
std::string_view queryTypeRawValue(QueryType type);
std::optional<QueryType> queryTypeFromRawValue(std::string_view raw);

class ZorbAnalytics {
 public:
  struct Destinations {
    featureflags::FeatureFlagClient* featureFlags = nullptr;
    analytics::ProductAnalyticsClient* productAnalytics = nullptr;
    runtime::MainLoop* mainLoop = nullptr;  // runs the telemetry step
  };

  ZorbAnalytics(Destinations destinations, std::function<AnalyticsBaseInfo()> baseInfo,
                runtime::Clock& clock);

  void logEvent(const std::string& name, std::optional<double> value,
                const std::optional<AnalyticsProperties>& properties, const Trackers& trackers);

  // The text properties an event is sent with (steps shared by all destinations).
  std::map<std::string, std::string> eventProperties(std::optional<double> value,
                                                      const std::optional<AnalyticsProperties>& properties) const;

  // The analytics config read from the feature-flag client, if it decodes.
  std::optional<models::AnalyticsConfig> analyticsConfig() const;
  // The trackers of a remote procedure's "_start" event under the config.
  Trackers procedureStartTrackers(const std::string& eventName) const;

  // Event counts.
  void incrementEventCount(AnalyticsEvent event);
  void flushEventCounts();

  // Timing events (main loop).
  void logFirstTokenTime(QueryType queryType, const std::string& responseId);
  void logLastTokenTime();
  void logInputTime(std::optional<bool> showingTypeaheads);
  void logUserActiveTime();
  void logForegroundActiveTime();

  // The product-analytics client, once its queue is open (none before):
  // events logged earlier do not reach product analytics.
  void setProductAnalytics(analytics::ProductAnalyticsClient* client) { productAnalytics_.store(client); }

  // The telemetry client set up at start-up (none before and after: the
  // events' metrics then go nowhere).
  void setTelemetry(std::shared_ptr<ChronosphereProtocol> client) { telemetry_->set(std::move(client)); }
  std::shared_ptr<ChronosphereProtocol> telemetry() const { return telemetry_->get(); }

  // Setters used by the scene, the composer and the chat view model.
  void turnSent();  // first and last token timers start now
  void addInputDuration(double seconds) { inputDuration_ += seconds; }
  void setInputStartedAt(std::optional<runtime::Clock::WallTime> when) { inputStartedAt_ = when; }
  std::optional<runtime::Clock::WallTime> inputStartedAt() const { return inputStartedAt_; }
  // The scene became active: start the foreground span, close the voice one.
  void sceneDidBecomeActive();
  // The scene resigned: close the foreground span, forget the typing, flush
  // the counts, and start the voice span when voice mode is presented.
  void sceneWillResignActive(bool voiceModePresented);

 private:
  double secondsSince(runtime::Clock::WallTime since) const;
  void logActiveSpan(std::optional<runtime::Clock::WallTime>& since, bool background);

  Destinations destinations_;
  std::atomic<analytics::ProductAnalyticsClient*> productAnalytics_;
  std::function<AnalyticsBaseInfo()> baseInfo_;
  runtime::Clock& clock_;

  // Shared with the metric tasks posted on the main loop, which read the
  // client when they run.
  struct TelemetrySlot {
    void set(std::shared_ptr<ChronosphereProtocol> c) {
      std::lock_guard lock(mutex);
      client = std::move(c);
    }
    std::shared_ptr<ChronosphereProtocol> get() const {
      std::lock_guard lock(mutex);
      return client;
    }
    mutable std::mutex mutex;
    std::shared_ptr<ChronosphereProtocol> client;
  };
  std::shared_ptr<TelemetrySlot> telemetry_ = std::make_shared<TelemetrySlot>();

  std::mutex countsMutex_;
  std::map<std::string, std::int64_t> eventCounts_;

  std::optional<runtime::Clock::WallTime> activeSince_;
  std::optional<runtime::Clock::WallTime> voiceBackgroundSince_;
  std::optional<runtime::Clock::WallTime> inputStartedAt_;
  double inputDuration_ = 0;
  std::optional<runtime::Clock::WallTime> firstTokenStartedAt_;
  std::optional<runtime::Clock::WallTime> lastTokenStartedAt_;
};

}  // namespace zorb::telemetry
