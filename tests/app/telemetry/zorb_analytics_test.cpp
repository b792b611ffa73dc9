/*
 * Checks how one logged event spreads to the feature-flag event log, the product-analytics queue
 * and telemetry, and how timers, counters and the flag-start handlers turn into such events. The
 * fixture shares one virtual clock and one main loop between the logger and its destinations. A
 * test calls the logger and can read sent() and tracked() at once, but it must run the loop before
 * telemetry shows a metric. Base properties come from a callback over info_, so changing that
 * member changes the next event.
 */
#include "app/telemetry/zorb_analytics.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/telemetry/feature_flag_handlers.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/temp_folder.h"
#include "app/telemetry/recording_chronosphere.h"

namespace zorb::telemetry {
namespace {

using namespace std::chrono_literals;
using testing::RecordingChronosphere;

class ZorbAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Batches that leave the client's queue are kept here, so sent() counts an event whether or
    // not a flush came in between.
    flags_.setFlushSink([this](std::vector<featureflags::FeatureFlagEvent> batch) {
      for (auto& e : batch) flushed_.push_back(std::move(e));
    });
    auto opened = analytics::ProductAnalyticsClient::open({}, loop_);
    // A failure here ends SetUp and gtest skips the test body, so no test runs with an empty
    // product_.
    ASSERT_TRUE(opened.ok());
    product_ = std::move(opened).value();
    analytics_ = std::make_unique<ZorbAnalytics>(
        ZorbAnalytics::Destinations{&flags_, product_.get(), &loop_}, [this] { return info_; }, clock_);
    analytics_->setTelemetry(telemetry_);
    // Several tests rest on these values: "chat_start" is kept from product analytics, and a first
    // token must take longer than 500 ms to get there.
    startFlags(R"({"dynamic_configs": {"ios_analytics_config":
        {"trackNetworkWithMixpanel": true, "excludedEvents": ["chat_start"], "firstTokenThreshold": 500}}})");
  }
  // Writes the JSON to a file and starts the client from it. A second call overwrites the same
  // file and replaces the values, which is how a test takes the config away again.
  void startFlags(const std::string& bootstrap) {
    const auto path = (folder_ / "flags.json").string();
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before start() reads it.
    std::ofstream(path) << bootstrap;
    featureflags::FeatureFlagOptions options;
    options.bootstrapPath = path;
    flags_.start("key", std::nullopt, options, nullptr);
  }
  // Everything logged to the feature-flag client, flushed or still queued.
  std::vector<featureflags::FeatureFlagEvent> sent() {
    // Flushed events come first because they are older; tests rely on that order when they use an
    // index or back().
    auto out = flushed_;
    for (auto& e : flags_.queuedEvents()) out.push_back(e);
    return out;
  }
  // Parses the queued records of kind "event" and skips other kinds. Reading does not empty the
  // queue, so a second call returns the earlier events again.
  std::vector<nlohmann::json> tracked() {
    std::vector<nlohmann::json> out;
    for (const auto& r : product_->queued()) {
      if (r.kind == "event") out.push_back(nlohmann::json::parse(r.json));
    }
    return out;
  }

  foundation::testing::TempFolder folder_;
  // Members are built in this order: the loop and the flag client take the clock, so it has to
  // come before them.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  featureflags::FeatureFlagClient flags_{clock_};
  std::unique_ptr<analytics::ProductAnalyticsClient> product_;
  std::vector<featureflags::FeatureFlagEvent> flushed_;
  std::shared_ptr<RecordingChronosphere> telemetry_ = std::make_shared<RecordingChronosphere>();
  // "1.2" and "345" go out joined as buildDetails "v1.2x345", and "conv-1" goes out under two
  // keys. There are no credentials, so events carry no "authentication" until a test sets some.
  AnalyticsBaseInfo info_{"1.2", "345", std::nullopt, "conv-1", "resp-9", "grok-x"};
  // Declared last so that it is destroyed first: it holds raw pointers to flags_, product_ and
  // loop_, and its callback reads info_.
  std::unique_ptr<ZorbAnalytics> analytics_;
};

TEST_F(ZorbAnalyticsTest, EventGoesToEachTrackerWithBaseProperties) {
  ZorbAnalytics analytics({&flags_, product_.get(), &loop_}, [this] { return info_; }, clock_);
  analytics.setTelemetry(telemetry_);
  // Covers each way a property can end up: "model_id" replaces the base value "grok-x", the empty
  // "gone" is dropped, and the bool and the integer become the texts "true" and "3".
  analytics.logEvent("chat_message_sent", std::nullopt,
                     AnalyticsProperties{{"model_id", std::string("override")},
                                         {"gone", std::nullopt},
                                         {"flag", true},
                                         {"count", std::int64_t{3}}},
                     allTrackers());
  ASSERT_EQ(sent().size(), 1u);
  const auto event = sent()[0];
  EXPECT_EQ(event.value, 1);  // no value: one
  const std::map<std::string, std::string> expected{
      {"buildDetails", "v1.2x345"}, {"app_name", "Zorb iOS"},
      {"conversationID", "conv-1"}, {"conversation_id", "conv-1"},
      {"response_chat_item_id", "resp-9"}, {"model_id", "override"},
      {"flag", "true"}, {"count", "3"}};
  // The whole map is compared, so a stray key such as "gone" or "authentication" would fail as
  // well as a missing one.
  EXPECT_EQ(event.metadata, expected);

  auto events = tracked();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["properties"]["model_id"], "override");
  EXPECT_FALSE(events[0]["properties"].contains("gone"));

  EXPECT_TRUE(telemetry_->metrics.empty());  // recorded later, on the main loop
  loop_.runUntilIdle();
  ASSERT_EQ(telemetry_->metrics.size(), 1u);
  // An event without a value is a counter of 1; one with a value becomes a histogram, as the next
  // test shows.
  EXPECT_EQ(telemetry_->metrics[0].kind, "counter");
  EXPECT_EQ(telemetry_->metrics[0].value, 1);
}

TEST_F(ZorbAnalyticsTest, ValueZeroIsKeptAndRecordedAsHistogram) {
  // A given zero must not be taken for a missing value, which would be sent as 1. The caller's own
  // "value" property also has to survive next to the event's value.
  analytics_->logEvent("x", 0.0, AnalyticsProperties{{"value", std::string("mine")}},
                      trackersWithoutProductAnalytics());
  EXPECT_EQ(sent()[0].value, 0);
  EXPECT_EQ(sent()[0].metadata.at("value"), "mine");
  EXPECT_TRUE(tracked().empty());
  loop_.runUntilIdle();
  ASSERT_EQ(telemetry_->metrics.size(), 1u);
  EXPECT_EQ(telemetry_->metrics[0].kind, "histogram");
  EXPECT_EQ(telemetry_->metrics[0].value, 0);

  // Only product analytics is allowed here, so the other two counts stay at the 1 left by "x". The
  // number travels as the text property "value".
  analytics_->logEvent("y", 2.5, std::nullopt, {AllowedTracker::mixpanel});
  loop_.runUntilIdle();
  EXPECT_EQ(telemetry_->metrics.size(), 1u);
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_EQ(tracked().at(0)["properties"]["value"], "2.5");
}

// What a person or a model wrote ("text", "prompt") is for product analytics
// alone: the feature-flag event log gets the event with the rest, and
// telemetry only the name.
TEST_F(ZorbAnalyticsTest, WrittenTextGoesToProductAnalyticsOnly) {
  // The last property has "text" as its value, not its key, so it must pass: the filter goes by
  // key.
  analytics_->logEvent("chat_message_sent", std::nullopt,
                       AnalyticsProperties{{"text", std::string("my secret plan")},
                                           {"prompt", std::string("a secret castle")},
                                           {"queryType", std::string("text")}},
                       allTrackers());
  loop_.runUntilIdle();
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_FALSE(sent()[0].metadata.contains("text"));
  EXPECT_FALSE(sent()[0].metadata.contains("prompt"));
  EXPECT_EQ(sent()[0].metadata.at("queryType"), "text");
  ASSERT_EQ(telemetry_->metrics.size(), 1u);
  EXPECT_EQ(telemetry_->metrics[0].name, "chat_message_sent");
  const auto events = tracked();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["properties"]["text"], "my secret plan");
  EXPECT_EQ(events[0]["properties"]["prompt"], "a secret castle");
}

// The product-analytics client may join after the logger is made (its
// queue opens at launch): events reach it from then on.
TEST_F(ZorbAnalyticsTest, AProductAnalyticsClientSetLaterReceivesTheEventsFromThen) {
  ZorbAnalytics analytics({&flags_, nullptr, &loop_}, [this] { return info_; }, clock_);
  // With no client set, this event reaches the feature-flag log only. It is not held back for the
  // client that joins next, hence one tracked event against two sent.
  analytics.logEvent("before", std::nullopt, std::nullopt, allTrackers());
  analytics.setProductAnalytics(product_.get());
  analytics.logEvent("after", std::nullopt, std::nullopt, allTrackers());
  const auto events = tracked();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event"], "after");
  EXPECT_EQ(sent().size(), 2u);
}

TEST_F(ZorbAnalyticsTest, AuthenticationDescribesTheCredentials) {
  // A null expected text means the property must be absent altogether, not empty.
  static const struct { std::optional<AnalyticsCredentials> credentials; const char* expected; } cases[] = {
      {std::nullopt, nullptr},
      {AnalyticsCredentials{true, "s-1", ""}, "[Authed] s-1"},
      {AnalyticsCredentials{true, std::nullopt, ""}, "[Authed] No Session ID"},
      {AnalyticsCredentials{false, std::nullopt, "anon-7"}, "[Anon] anon-7"},
  };
  for (const auto& c : cases) {
    // The logger asks the callback again for each call, so the new credentials count without
    // making a new logger.
    info_.credentials = c.credentials;
    auto props = analytics_->eventProperties(std::nullopt, std::nullopt);
    if (c.expected) {
      EXPECT_EQ(props["authentication"], c.expected);
    } else {
      EXPECT_FALSE(props.contains("authentication"));
    }
  }
}

TEST(AnalyticsValueText, ValuesPrintAsTheirDefaultDescription) {
  // Doubles keep a decimal part, so 250.0 prints as "250.0" while the integer -4 prints without
  // one. Large values such as 1e16 switch to exponent form.
  static const struct { AnalyticsValue value; const char* text; } cases[] = {
      {true, "true"}, {false, "false"}, {std::int64_t{-4}, "-4"}, {250.0, "250.0"},
      {0.5, "0.5"},   {1e16, "1e+16"},  {std::string("a b"), "a b"}, {AnalyticsNull{}, "<null>"},
  };
  for (const auto& c : cases) EXPECT_EQ(describeAnalyticsValue(c.value), c.text);
}

TEST_F(ZorbAnalyticsTest, ProcedureStartTrackersFollowTheConfig) {
  EXPECT_EQ(analytics_->procedureStartTrackers("send_start"), allTrackers());
  EXPECT_EQ(analytics_->procedureStartTrackers("chat_start"), trackersWithoutProductAnalytics());
  // Starting again without the config drops product analytics even for "send_start", which was
  // allowed a moment ago, and the fallback is reported on stderr.
  startFlags(R"({"dynamic_configs": {}})");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(analytics_->procedureStartTrackers("send_start"), trackersWithoutProductAnalytics());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("FALLING BACK to empty analytics config"),
            std::string::npos);
}

TEST_F(ZorbAnalyticsTest, FirstTokenGoesToProductAnalyticsOnlyAboveThreshold) {
  analytics_->logFirstTokenTime(QueryType::text, "r");  // not started: nothing
  EXPECT_TRUE(sent().empty());

  // The limit itself does not count as above it: 500 ms reaches the feature-flag log alone, while
  // 501 ms in the next turn reaches product analytics too.
  analytics_->turnSent();
  clock_.advance(500ms);  // equal to the threshold
  analytics_->logFirstTokenTime(QueryType::think, "r1");
  EXPECT_TRUE(tracked().empty());
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].metadata.at("queryType"), "think");
  EXPECT_EQ(sent()[0].metadata.at("duration"), "500.0");

  // The new turn restarts the measurement; counted from the first turn the time would be 1001 ms.
  analytics_->turnSent();
  clock_.advance(501ms);
  analytics_->logFirstTokenTime(QueryType::editImage, "r2");
  ASSERT_EQ(tracked().size(), 1u);
  EXPECT_EQ(tracked()[0]["properties"]["response_chat_item_id"], "r2");

  // The clock has not moved since the first token, so this also gives 501. Logging the first token
  // must therefore leave the start of the turn in place.
  analytics_->logLastTokenTime();
  EXPECT_EQ(sent().back().name, "last_token_ms");
  EXPECT_EQ(sent().back().value, 501);
}

TEST_F(ZorbAnalyticsTest, ActiveTimeIsLoggedUpToOneDayAndClearedEitherWay) {
  // A day is 86,400,000 ms and still counts; one millisecond more is dropped. A span of zero is
  // logged like any other.
  static const struct { std::chrono::milliseconds span; bool logged; } cases[] = {
      {86'400'000ms, true}, {86'400'001ms, false}, {0ms, true}};
  for (const auto& c : cases) {
    // Events pile up over the cases, so each case checks only the growth.
    const auto before = sent().size();
    analytics_->sceneDidBecomeActive();
    clock_.advance(c.span);
    analytics_->sceneWillResignActive(false);
    const auto events = sent();
    EXPECT_EQ(events.size() - before, c.logged ? 1u : 0u) << c.span.count();
    if (c.logged) {
      EXPECT_EQ(events.back().value, static_cast<double>(c.span.count()));
    }
    // The start time must be gone even when the span was too long to log, or the next call would
    // report it after all.
    analytics_->logForegroundActiveTime();  // cleared: nothing more
    EXPECT_EQ(sent().size(), events.size());
  }
}

TEST_F(ZorbAnalyticsTest, VoiceBackgroundTimeCarriesTheBackgroundProperty) {
  // Resigning with true starts a background timing, and the return to active ends and logs it.
  // With false, as in the test above, it is the foreground time that is logged.
  analytics_->sceneWillResignActive(true);
  clock_.advance(1500ms);
  analytics_->sceneDidBecomeActive();
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].name, "user_active_ms");
  EXPECT_EQ(sent()[0].metadata.at("background"), "true");
}

TEST_F(ZorbAnalyticsTest, InputTimeNeedsADuration) {
  analytics_->setInputStartedAt(clock_.wallNow());
  // A start time alone logs nothing, and it is kept so that a duration added later can still be
  // reported.
  analytics_->logInputTime(true);
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(analytics_->inputStartedAt().has_value());

  // The duration is given in seconds and logged in milliseconds, so 1.25 becomes 1250. An empty
  // flag leaves its property out, and a successful log clears the start time.
  analytics_->addInputDuration(1.25);
  analytics_->logInputTime(std::nullopt);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].value, 1250);
  EXPECT_FALSE(sent()[0].metadata.contains("showingTypeaheads"));
  EXPECT_FALSE(analytics_->inputStartedAt().has_value());
}

TEST_F(ZorbAnalyticsTest, EventCountsFlushOncePerName) {
  analytics_->incrementEventCount(AnalyticsEvent::typeaheads_fetched);
  analytics_->incrementEventCount(AnalyticsEvent::typeaheads_fetched);
  analytics_->incrementEventCount(*analyticsEventNamed("typeaheads_fetched_bing"));
  // The first flush sends one event per name with its total, 2 and 1, and clears the totals; the
  // second finds nothing, so two events remain.
  analytics_->flushEventCounts();
  analytics_->flushEventCounts();
  auto events = sent();
  ASSERT_EQ(events.size(), 2u);
  std::map<std::string, double> counts;
  for (const auto& e : events) counts[e.name] = e.value;
  EXPECT_EQ(counts["typeaheads_fetched"], 2);
  EXPECT_EQ(counts["typeaheads_fetched_bing"], 1);
}

TEST_F(ZorbAnalyticsTest, FeatureFlagStartReportsNullsWhenThingsAreUnknown) {
  // Only the evaluation details come from this client. The event itself goes through analytics_
  // into flags_, so sent() still sees it.
  featureflags::FeatureFlagClient fresh(clock_);
  fresh.start("", std::nullopt, {}, nullptr);  // no values, no receive time
  int updated = 0;
  FeatureFlagAnnouncements announce{[&] { ++updated; }, nullptr, nullptr, nullptr};
  ::testing::internal::CaptureStderr();
  handleFeatureFlagStart(*analytics_, fresh, clock_, announce, "boom", std::nullopt);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Statsig finished with error [boom]"),
            std::string::npos);
  // A start that ended in an error announces nothing; the successful one below announces once.
  EXPECT_EQ(updated, 0);
  const auto e = sent().at(0);
  EXPECT_EQ(e.name, "statsig_init_error");
  EXPECT_EQ(e.metadata.at("userID"), "<null>");
  EXPECT_EQ(e.metadata.at("receivedAtMinutesAgo"), "<null>");
  EXPECT_EQ(e.metadata.at("responseReason"), "<null>");
  EXPECT_EQ(e.metadata.at("responseSource"), "NoValues");

  // 125 seconds are a little over two minutes, and the report gives whole minutes: "2".
  clock_.advance(125s);  // the bootstrap values arrived at the start of the fixture
  models::UserProfile profile;
  profile.userID = "u-1";
  ::testing::internal::CaptureStderr();
  handleFeatureFlagStart(*analytics_, flags_, clock_, announce, std::nullopt, profile);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(updated, 1);
  const auto ok = sent().at(1);
  EXPECT_EQ(ok.name, "statsig_init_success");
  EXPECT_EQ(ok.metadata.at("userID"), "u-1");
  EXPECT_EQ(ok.metadata.at("responseSource"), "Bootstrap");
  EXPECT_EQ(ok.metadata.at("receivedAtMinutesAgo"), "2");
}

TEST_F(ZorbAnalyticsTest, UserUpdateWithErrorStillAnnouncesAndCompletes) {
  std::vector<std::string> calls;
  FeatureFlagAnnouncements announce{[&] { calls.push_back("updated"); },
                                    [&](bool loaded) { calls.push_back(loaded ? "loaded" : "?"); },
                                    [&] { calls.push_back("personalities"); }, nullptr};
  ::testing::internal::CaptureStderr();
  // Unlike a failed start, a failed update still announces. The order is fixed, with the
  // completion last, so whoever waits for it runs after the announcements.
  handleFeatureFlagUserUpdate(*analytics_, announce, "bad", "u-2", [&] { calls.push_back("done"); });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls, (std::vector<std::string>{"updated", "loaded", "personalities", "done"}));
  EXPECT_EQ(sent().at(0).metadata.at("userID"), "u-2");
}

}  // namespace
}  // namespace zorb::telemetry
