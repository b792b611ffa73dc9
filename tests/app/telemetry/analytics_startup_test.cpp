/*
 * Checks what starting analytics does at once and what it leaves for the loop. Feature flags
 * start, and get any cached user, before startAnalytics returns; telemetry is installed in the
 * registry by a later job. The fixture builds a context whose executors are all one loop, so
 * runUntilIdle finishes the deferred work on the test's own thread. Tests compare the registry's
 * shared object before and after that turn to see whether the no-op or the real telemetry is in
 * place.
 */
#include "app/telemetry/analytics_startup.h"

#include <gtest/gtest.h>

#include "app/telemetry/chronosphere.h"
#include "app/telemetry/chronosphere_registry.h"
#include "app/telemetry/system_log.h"
#include "fake_network_clock.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/temp_folder.h"

namespace zorb::telemetry {
namespace {

class AnalyticsStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A sink that discards its lines keeps system log output away from the test's own output.
    setSystemLogSink([](std::string_view) {});
    auto defaults = foundation::UserDefaults::open(folder_ / "defaults.json");
    ASSERT_TRUE(defaults.ok());
    defaults_ = std::move(defaults).value();
    analytics_ = std::make_unique<ZorbAnalytics>(ZorbAnalytics::Destinations{&flags_, nullptr, &loop_}, nullptr, clock_);
  }
  // Telemetry is torn down while the loop, clock and notification center it was given still exist,
  // and before the sink is removed.
  void TearDown() override {
    Chronosphere::tearDown(*registry_);
    setSystemLogSink(nullptr);
  }

  // The context holds raw pointers into the fixture, so it must not outlive the test. No owner and
  // no log are set here; tests that need them add their own.
  AnalyticsStartContext context() {
    AnalyticsStartContext c;
    c.loop = &loop_;
    c.clock = &clock_;
    c.defaults = defaults_.get();
    c.localeIdentifier = "en_US";
    c.featureFlags = &flags_;
    c.analytics = analytics_.get();
    c.telemetry.clock = &clock_;
    // One loop plays the main loop, both workers and the background executor, so jobs passed
    // between them run in the same runUntilIdle call.
    c.telemetry.mainLoop = c.telemetry.spanWorker = c.telemetry.metricWorker = c.telemetry.background = &loop_;
    c.telemetry.notifications = &center_;
    c.telemetry.applicationSupport = folder_ / "Application Support";
    c.telemetry.networkClock = std::make_shared<testing::FakeNetworkClock>();
    c.telemetryRegistry = registry_;
    return c;
  }
  static AnalyticsStartSettings settings() {
    AnalyticsStartSettings s;
    s.featureFlags.clientKey = "client-key";
    s.productAnalyticsToken = "0123456789abcdef0123456789abcdef";
    s.telemetry = {"token", "127.0.0.1"};
    return s;
  }
  // Yields nullopt both when the registry holds the no-op and when real telemetry has no user. A
  // test that expects no user must therefore first check which object is installed.
  std::optional<ChronosphereUser> telemetryUser() {
    auto client = std::dynamic_pointer_cast<Chronosphere>(registry_->shared());
    return client ? client->parts().userProvider->user() : std::nullopt;
  }

  foundation::testing::TempFolder folder_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  foundation::NotificationCenter center_;
  featureflags::FeatureFlagClient flags_{clock_};
  std::unique_ptr<foundation::UserDefaults> defaults_;
  std::unique_ptr<ZorbAnalytics> analytics_;
  // Shared ownership lets the context passed to startAnalytics hold the same registry that the
  // tests inspect.
  std::shared_ptr<ChronosphereRegistry> registry_ = std::make_shared<ChronosphereRegistry>();
};

TEST_F(AnalyticsStartTest, WithoutACachedProfileNoServiceGetsAUser) {
  ::testing::internal::CaptureStderr();
  auto product = startAnalytics(context(), settings());
  const std::string out = ::testing::internal::GetCapturedStderr();
  // With no log in the context the line goes to standard error with the usual prefix, so the
  // search starts at the prefix's closing bracket.
  EXPECT_NE(out.find("] - Starting ZorbAnalytics. locale identifier: en_US"), std::string::npos);
  ASSERT_TRUE(product.ok());
  EXPECT_TRUE(flags_.started());
  EXPECT_FALSE(flags_.user().has_value());
  // Telemetry is set up by a job on the loop, after start returns.
  EXPECT_NE(dynamic_cast<NoOpChronosphere*>(registry_->shared().get()), nullptr);
  EXPECT_EQ(analytics_->telemetry(), nullptr);
  loop_.runUntilIdle();
  EXPECT_NE(dynamic_cast<Chronosphere*>(registry_->shared().get()), nullptr);
  EXPECT_EQ(analytics_->telemetry(), registry_->shared());
  EXPECT_FALSE(telemetryUser().has_value());
}

TEST_F(AnalyticsStartTest, ACachedProfileIdentifiesTheUserToFeatureFlagsAndTelemetry) {
  models::UserProfile profile;
  profile.userID = "u1";
  profile.givenName = "Ada";
  profile.familyName = "Lovelace";
  profile.email = "ada@example.com";
  profile.vaneUsername = "ada";
  // The profile has to be in the defaults before the start, which reads it from there.
  defaults_->set("cachedUserProfile", profile.rawValue());
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(startAnalytics(context(), settings()).ok());
  ::testing::internal::GetCapturedStderr();
  // Feature flags know the user before the loop has run, while the telemetry user is checked only
  // after runUntilIdle.
  ASSERT_TRUE(flags_.user().has_value());
  EXPECT_EQ(flags_.user()->userID, "u1");
  EXPECT_EQ(flags_.user()->locale, "en_US");
  EXPECT_EQ(flags_.user()->custom.at("email"), "ada@example.com");
  loop_.runUntilIdle();
  // The full name is made from the two parts: \"Ada\" and \"Lovelace\" give \"Ada Lovelace\".
  EXPECT_EQ(telemetryUser(), (ChronosphereUser{"u1", "ada@example.com", "Ada Lovelace", "ada"}));
}

// The start's lines go to the caller's log; with no collector host the
// telemetry set-up is left out, and a set-up whose owner went before the
// loop ran it does nothing.
TEST_F(AnalyticsStartTest, TelemetryIsSetUpOnlyWithACollectorAndWhileItsOwnerLives) {
  std::vector<std::string> lines;
  auto c = context();
  c.log = [&](std::string_view line, LogLevel) { lines.emplace_back(line); };
  auto s = settings();
  // An empty client key makes the feature flag start fail, which gives the third log line. The
  // start as a whole still succeeds.
  s.featureFlags.clientKey.clear();
  s.telemetry.collectorHost.clear();
  ASSERT_TRUE(startAnalytics(c, s).ok());
  loop_.runUntilIdle();
  EXPECT_NE(dynamic_cast<NoOpChronosphere*>(registry_->shared().get()), nullptr);
  EXPECT_EQ(analytics_->telemetry(), nullptr);
  // Guards the three index reads below; further lines are allowed.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Starting ZorbAnalytics. locale identifier: en_US");
  EXPECT_EQ(lines[1], "Telemetry is off: no collector host is set");
  EXPECT_TRUE(lines[2].starts_with("Statsig finished with error [")) << lines[2];

  auto owner = std::make_shared<int>(0);
  // Other tests set no owner and still get telemetry, so an owner that has expired is treated
  // differently from none at all.
  c.owner = std::weak_ptr<const void>(owner);
  // Fresh settings bring the collector host back, so the expired owner is the one reason left for
  // telemetry to stay off.
  ASSERT_TRUE(startAnalytics(c, settings()).ok());
  // The owner must go after the start has queued its job and before the loop runs it; dropping it
  // at another moment would test a different case.
  owner.reset();
  loop_.runUntilIdle();
  EXPECT_NE(dynamic_cast<NoOpChronosphere*>(registry_->shared().get()), nullptr);
  EXPECT_EQ(analytics_->telemetry(), nullptr);
}

}  // namespace
}  // namespace zorb::telemetry
