/*
 * Exercises the objects that put user, screen, session and shared attributes on spans, the tracers
 * that record a span when a user, screen or session changes, and the resource builder. The fixture
 * wires the providers to a tracer provider whose processors stamp each span and pass it to a
 * recorder when it ends. The change tracers get their spans from that same tracer provider, so a
 * change span is stamped like any other. Tests change a provider, take the recorded spans and
 * compare attributes. Session rotation is driven by posted application notifications and a virtual
 * clock.
 */
#include <gtest/gtest.h>

#include "app/telemetry/application_state_watcher.h"
#include "app/telemetry/change_tracers.h"
#include "app/telemetry/common_resource_builder.h"
#include "app/telemetry/context_span_processors.h"
#include "app/telemetry/random_id_generator.h"
#include "app/telemetry/simple_span_processor.h"
#include "app/telemetry/tracer_provider.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/main_loop.h"
#include "recording_span_exporter.h"

namespace zorb::telemetry {
namespace {

using namespace std::chrono_literals;

// The providers and processors of the telemetry client over a tracer
// provider whose spans end in a recorder; the change tracers are attached.
class TelemetryContextTest : public ::testing::Test {
 protected:
  TelemetryContextTest() {
    // Keep the session processor after the shared attributes one, so that the real session id
    // replaces a shared value under the same key. The processor that feeds the recorder comes
    // last, behind those that add attributes.
    tracerProvider_ = std::make_shared<TracerProvider>(TracerProvider::Options{
        dates_, nullptr,
        {std::make_shared<SharedAttributesProcessor>(std::make_shared<SharedAttributesProcessorMetricEmitter>(meters_),
                                                     shared_),
         std::make_shared<UserProcessor>(users_), std::make_shared<ScreenNameProcessor>(screens_),
         std::make_shared<SessionAttributesProcessor>(sessions_),
         std::make_shared<SimpleSpanProcessor>(exporter_)},
        {}});
    // The change tracers need a tracer from the finished provider, while the provider needs
    // processors over the same user, screen and session objects, so the tracers are attached in a
    // second step.
    const Tracer tracer = tracerProvider_->tracer("chronosphere-cpp", "1.0.0");
    screens_->setTracer(std::make_shared<ScreenNameChangeTracer>(tracer));
    users_->setTracer(std::make_shared<UserChangeTracer>(tracer));
    sessions_->setTracer(std::make_shared<SessionChangeTracer>(tracer));
  }

  // Emptying the recorder lets each test step see just the spans it caused itself.
  std::vector<SpanData> takeSpans() {
    auto spans = exporter_->spans();
    exporter_->batches.clear();
    return spans;
  }
  static std::map<std::string, std::string> texts(const SpanData& span) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : span.attributes) {
      // The session id is random for each test, so it is left out to allow comparing whole maps;
      // other tests check it on its own.
      if (k != "session.id") out[k] = describeAttributeValue(v);
    }
    return out;
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  foundation::NotificationCenter center_;
  std::shared_ptr<WallClockDateProvider> dates_ = std::make_shared<WallClockDateProvider>(clock_);
  std::shared_ptr<MeterProvider> meters_ =
      MeterProviderBuilder().setClock(dates_).build();  // no views: everything kept
  std::shared_ptr<SharedAttributesProvider> shared_ = std::make_shared<SharedAttributesProvider>();
  std::shared_ptr<UserProvider> users_ = std::make_shared<UserProvider>();
  std::shared_ptr<ScreenNameProvider> screens_ = std::make_shared<ScreenNameProvider>();
  std::shared_ptr<SessionManager> sessions_ =
      std::make_shared<SessionManager>(SessionID{RandomIdGenerator::traceId()}, dates_, dates_->now() + 300);
  std::shared_ptr<testing::RecordingSpanExporter> exporter_ = std::make_shared<testing::RecordingSpanExporter>();
  std::shared_ptr<TracerProvider> tracerProvider_;
};

TEST_F(TelemetryContextTest, ScreenAndUserChangesRecordOneSpanEachWithTheirGroups) {
  using Texts = std::map<std::string, std::string>;
  screens_->setScreenName("chat");
  screens_->setScreenName("chat");
  auto spans = takeSpans();
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].name, "screen.change");
  EXPECT_EQ(texts(spans[0]), (Texts{{"screen.name.current", "chat"}}));  // the new screen, no previous

  const ChronosphereUser ada{"u1", "a@b.c", "Ada", "ada"};
  ChronosphereUser renamed = ada;
  renamed.email = "new@b.c";
  // The steps form one sequence, each starting from the user the previous one left, so they cannot
  // be reordered. Going from no user to a user is a start, to a different user a change, and to
  // none an end. An equal user records nothing.
  static const struct {
    const char* what;
    std::optional<ChronosphereUser> user;
    const char* span;  // none: nothing recorded
    Texts attributes;  // the change span's, besides the screen
  } steps[] = {
      {"clear with none set", std::nullopt, nullptr, {}},
      {"sign in", ada, "user.session.start",
       {{"user.id", "u1"}, {"user.email", "a@b.c"}, {"user.full_name", "Ada"}, {"user.name", "ada"}}},
      {"same user again", ada, nullptr, {}},
      {"e-mail changed", renamed, "user.change",
       {{"user.id", "u1"}, {"user.email", "new@b.c"}, {"user.full_name", "Ada"}, {"user.name", "ada"},
        {"user.id.previous", "u1"}, {"user.email.previous", "a@b.c"}, {"user.full_name.previous", "Ada"},
        {"user.name.previous", "ada"}}},
      {"sign out", std::nullopt, "user.session.end",
       {{"user.id.previous", "u1"}, {"user.email.previous", "new@b.c"}, {"user.full_name.previous", "Ada"},
        {"user.name.previous", "ada"}}},
      {"bare user", ChronosphereUser{"u2", std::nullopt, std::nullopt, std::nullopt}, "user.session.start",
       {{"user.id", "u2"}}},
  };
  for (const auto& step : steps) {
    users_->setUser(step.user);
    spans = takeSpans();
    if (!step.span) {
      EXPECT_TRUE(spans.empty()) << step.what;
      continue;
    }
    ASSERT_EQ(spans.size(), 1u) << step.what;
    EXPECT_EQ(spans[0].name, step.span) << step.what;
    // The user processor also stamps the user now set, the screen processor the screen.
    Texts expected = step.attributes;
    expected["screen.name.current"] = "chat";
    // On sign-out this branch is skipped, and the span must carry the previous values but no
    // user.id. So the old user has to be gone from the provider before the change span is stamped,
    // or the user processor would add it again.
    if (step.user) {
      expected["user.id"] = step.user->id;
      if (step.user->email) expected["user.email"] = *step.user->email;
      if (step.user->name) expected["user.full_name"] = *step.user->name;
      if (step.user->username) expected["user.name"] = *step.user->username;
    }
    EXPECT_EQ(texts(spans[0]), expected) << step.what;
  }
}

TEST_F(TelemetryContextTest, SessionRotatesOnlyAfterMoreThanFiveMinutesAway) {
  auto watcher = std::make_shared<ApplicationStateWatcher>(loop_, center_);
  watcher->addListener(sessions_);
  watcher->start();
  const SessionID first = sessions_->sessionID();
  center_.post(foundation::kApplicationWillResignActive);
  // Running the loop here lets work queued by the notification finish before the clock moves, so
  // the absence is measured from the right moment.
  loop_.runUntilIdle();
  // Exactly 300 s away keeps the session, because the limit has to be exceeded; the 301 s of the
  // second round rotate it. Without a rotation there is no change span either.
  loop_.advance(300s);
  center_.post(foundation::kApplicationWillEnterForeground);
  loop_.runUntilIdle();
  EXPECT_EQ(sessions_->sessionID(), first);
  EXPECT_TRUE(takeSpans().empty());

  center_.post(foundation::kApplicationWillResignActive);
  loop_.runUntilIdle();
  loop_.advance(301s);
  center_.post(foundation::kApplicationWillEnterForeground);
  loop_.runUntilIdle();
  const SessionID second = sessions_->sessionID();
  EXPECT_NE(second, first);
  auto spans = takeSpans();
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].name, "sessionId.change");
  EXPECT_EQ(spans[0].attributes.at("session.id_previous"), AttributeValue(first.text()));
  EXPECT_EQ(spans[0].attributes.at("session.id"), AttributeValue(second.text()));
  EXPECT_EQ(second.text().size(), 32u);

  // Without listeners (after the client's shut-down) nothing rotates.
  watcher->removeAllListeners();
  center_.post(foundation::kApplicationWillResignActive);
  // An absence of 400 s would be long enough to rotate, so the unchanged id below is due to the
  // removed listener and not to a short wait.
  loop_.advance(400s);
  center_.post(foundation::kApplicationWillEnterForeground);
  loop_.runUntilIdle();
  EXPECT_EQ(sessions_->sessionID(), second);
}

TEST_F(TelemetryContextTest, SharedAttributesAreConvertedAndTheSessionWinsItsKey) {
  // An array keeps the elements of its first one's kind: mixed starts with a string, so 1 and true
  // are dropped. The rule holds inside nested arrays too: the inner one becomes {1, 2}, and the 3
  // beside it goes because the first outer element is an array.
  shared_->setAttributes({{"session.id", "mine"},
                          {"mixed", SpanAttributeValue::Array{"a", 1, "b", true}},
                          {"nested", SpanAttributeValue::Array{SpanAttributeValue::Array{1, "x", 2}, 3}},
                          {"empty", SpanAttributeValue::Array{}},
                          {"gone", 1}});
  shared_->setAttribute(2.5, "ratio");
  shared_->removeAttributes({"gone", "never-set"});
  tracerProvider_->tracer("t").spanBuilder("a").startSpan()->end();
  tracerProvider_->tracer("t").spanBuilder("b").startSpan()->end();
  const auto spans = takeSpans();
  ASSERT_EQ(spans.size(), 2u);
  const auto& a = spans[0].attributes;
  EXPECT_EQ(a.at("session.id"), AttributeValue(sessions_->sessionID().text()));
  EXPECT_EQ(a.at("mixed"), AttributeValue(AttributeValue::Storage(AttributeValue::Array{"a", "b"})));
  EXPECT_EQ(a.at("nested"), AttributeValue(AttributeValue::Storage(AttributeValue::Array{
                                AttributeValue::Storage(AttributeValue::Array{1, 2})})));
  EXPECT_EQ(a.at("empty"), AttributeValue(AttributeValue::Storage(AttributeValue::Array{})));
  EXPECT_EQ(a.at("ratio"), AttributeValue(2.5));
  EXPECT_FALSE(a.contains("gone"));
  // Every span start counts once.
  const auto metrics = meters_->collect();
  // Both span starts add to the same counter and land in one point, 1 + 1 = 2. The assertion on
  // the size also shows that no other metric was recorded.
  ASSERT_EQ(metrics.size(), 1u);
  EXPECT_EQ(metrics[0].name, "chronosphere.sdk.mobile.spans.create.count");
  EXPECT_EQ(std::get<std::int64_t>(metrics[0].points[0].value), 2);
}

TEST(CommonResourceBuilder, BundleEntriesOrUnknownAndAFreshInstanceIdPerBuild) {
  // The bundle has no entry for the build, so app.build must fall back to unknown-build while name
  // and version come through. A null bundle, tried at the end, gives the fallback as well.
  const BundleInfo bundle{{"CFBundleName", "ZorbApp"}, {"CFBundleShortVersionString", "5.5"}};
  const CommonResourceBuilder builder("ZorbApp-iOS", &bundle);
  const Attributes a = builder.build();
  // A second build from the same builder gives a new service.instance.id, so a resource has to be
  // built once and shared wherever that id must agree.
  const Attributes b = builder.build();
  EXPECT_EQ(a.at("service.name"), AttributeValue("ZorbApp-iOS"));
  EXPECT_EQ(a.at("telemetry.sdk.name"), AttributeValue("chronosphere-cpp"));
  EXPECT_EQ(a.at("telemetry.sdk.language"), AttributeValue("cpp"));
  EXPECT_EQ(a.at("telemetry.sdk.version"), AttributeValue("1.0.0"));
  EXPECT_EQ(a.at("app.name"), AttributeValue("ZorbApp"));
  EXPECT_EQ(a.at("app.version"), AttributeValue("5.5"));
  EXPECT_EQ(a.at("app.build"), AttributeValue("unknown-build"));
  const auto id = describeAttributeValue(a.at("service.instance.id"));
  EXPECT_EQ(id.size(), 36u);
  // Text that does not parse as a UUID is compared with an empty string, so the check fails and
  // prints the offending id.
  EXPECT_EQ(id, foundation::Uuid::parse(id) ? id : "");
  EXPECT_NE(a.at("service.instance.id"), b.at("service.instance.id"));
  EXPECT_EQ(CommonResourceBuilder("s", nullptr).build().at("app.name"), AttributeValue("unknown-app"));
}

}  // namespace
}  // namespace zorb::telemetry
