/*
 * Checks how a user's details become analytics properties and reach the crash reporter, the
 * messaging client, feature flags and product analytics. The first tests call the conversion
 * functions directly on small literal profiles. The fixture tests then wire real client objects to
 * one virtual clock and loop, and inspect their queues after identifying, resetting or reporting a
 * conversion value. Nothing here needs the loop to be turned by hand.
 */
#include "app/telemetry/analytics_identity.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/temp_folder.h"

namespace zorb::telemetry {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A profile with the optional fields set. The domric flag is left at its default, which is why the
// expected list shows \"no\" for it.
UserProperties ann() {
  UserProperties p;
  p.name = "Ann Lee";
  p.vaneUsername = "ann";
  p.hasChatgpt = true;
  p.email = "ann@example.com";
  p.birthYear = 1990;
  p.signInMethod = "apple";
  p.lumoraWaitlisted = true;
  return p;
}

TEST(AnalyticsIdentity, PropertiesInOrderWithOptionalKeysLeftOut) {
  EXPECT_EQ(analyticsProperties(ann(), std::nullopt),
            (Pairs{{"name", "Ann Lee"}, {"vaneUsername", "ann"}, {"hasChatgpt", "yes"},
                   {"email", "ann@example.com"}, {"birthYear", "1990"}, {"signInMethod", "apple"},
                   {"domricWaitlisted", "no"}, {"lumoraWaitlisted", "yes"}}));
  UserProperties bare;
  bare.name = "B";
  // The settings are, in order, the NSFW switch, kids mode, the birth year and the current year.
  // Absent optional fields drop their keys, while the Boolean flags still appear as \"no\". The
  // last two keys exist only when settings are passed, as the first expectation shows.
  EXPECT_EQ(analyticsProperties(bare, UserManagerSettings{false, true, std::nullopt, 2026}),
            (Pairs{{"name", "B"}, {"hasChatgpt", "no"}, {"domricWaitlisted", "no"},
                   {"lumoraWaitlisted", "no"}, {"enableNSFW", "no"}, {"enableKidsMode", "yes"}}));
}

TEST(AnalyticsIdentity, NsfwNeedsTheSettingAndAnAdultOrUnknownAge) {
  // The age is a plain difference of years: 2026 - 2009 = 17 gives \"no\", 2026 - 2008 = 18 gives
  // \"yes\". An unknown year does not block the setting, and an adult's year does not replace it.
  static const struct { bool setting; std::optional<std::int64_t> birthYear; const char* expected; } cases[] = {
      {true, std::nullopt, "yes"},
      {true, 2009, "no"},  // 17 years before the current year
      {true, 2008, "yes"},
      {false, 1990, "no"},
  };
  for (const auto& c : cases) {
    const auto props = analyticsProperties(UserProperties{}, UserManagerSettings{c.setting, false, c.birthYear, 2026});
    // enableNSFW is second to last, just before enableKidsMode, so the index counts from the end.
    // A new property added after them would break this lookup.
    EXPECT_EQ(props[props.size() - 2], (std::pair<std::string, std::string>{"enableNSFW", c.expected}))
        << c.birthYear.value_or(0);
  }
}

TEST(AnalyticsIdentity, CrashReporterAndMessagingLearnTheUser) {
  crashreport::CrashReporter reporter;
  setCrashReporterUser(reporter, "u1", ann());
  EXPECT_EQ(reporter.currentUser(), (crashreport::CrashReportUser{"u1", "Ann Lee", "ann"}));
  UserProperties noHandle = ann();
  // Clearing the handle must also clear the username reported for the next user, not leave \"ann\"
  // behind.
  noHandle.vaneUsername.reset();
  setCrashReporterUser(reporter, "u2", noHandle);
  EXPECT_EQ(reporter.currentUser()->username, std::nullopt);

  messaging::MessagingClient messaging;
  setMessagingUserAttributes(messaging, "u1", ann());
  setMessagingUserAttributes(messaging, "u1", noHandle);  // same user: updated
  EXPECT_EQ(messaging.loginCount(), 1);
  EXPECT_EQ(messaging.updateCount(), 1);
  auto attributes = *messaging.loggedInUserAttributes();
  EXPECT_EQ(attributes.email, "ann@example.com");
  EXPECT_EQ(attributes.customAttributes.at("platform"), messaging::CustomAttribute{std::string("iOS")});
  // Messaging keeps the flag as a Boolean, whereas analyticsProperties turns the same field into
  // \"yes\".
  EXPECT_EQ(attributes.customAttributes.at("hasChatgpt"), messaging::CustomAttribute{true});
  setMessagingUserAttributes(messaging, "u3", ann());  // another user: logged in
  EXPECT_EQ(messaging.loginCount(), 2);
}

class IdentityClientsTest : public ::testing::Test {
 protected:
  // Order matters: the product client must be open before its raw pointer is copied into the
  // analytics destinations and the client set. A failed ASSERT here makes the framework skip the
  // test body.
  void SetUp() override {
    flags_.start("key", std::nullopt, {}, nullptr);
    product_ = std::move(analytics::ProductAnalyticsClient::open({}, loop_)).value();
    analytics_ = std::make_unique<ZorbAnalytics>(ZorbAnalytics::Destinations{&flags_, product_.get(), &loop_},
                                                 nullptr, clock_);
    clients_ = {&flags_, product_.get(), analytics_.get(), {}};
    auto defaults = foundation::UserDefaults::open(folder_ / "defaults.json");
    ASSERT_TRUE(defaults.ok());
    defaults_ = std::move(defaults).value();
  }

  // Members are destroyed in reverse order, so the analytics object goes before the clients, loop
  // and clock it was given.
  foundation::testing::TempFolder folder_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  featureflags::FeatureFlagClient flags_{clock_};
  std::unique_ptr<analytics::ProductAnalyticsClient> product_;
  std::unique_ptr<ZorbAnalytics> analytics_;
  AnalyticsClients clients_;
  std::unique_ptr<foundation::UserDefaults> defaults_;
};

TEST_F(IdentityClientsTest, IdentifyThenResetSwitchesEveryClient) {
  bool done = false;
  ::testing::internal::CaptureStderr();
  identifyUser(clients_, "u1", ann(), "en_US", std::nullopt, [&] { done = true; });
  ::testing::internal::GetCapturedStderr();
  // The completion has already run when identifyUser returns, since no loop turn comes between the
  // call and this check.
  EXPECT_TRUE(done);
  EXPECT_EQ(flags_.user()->userID, "u1");
  EXPECT_EQ(flags_.user()->custom.at("name"), "Ann Lee");
  EXPECT_EQ(product_->distinctId(), "u1");
  const auto records = product_->queued();
  // The size is asserted first because the next lines index the second record.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].kind, "people_set");
  EXPECT_EQ(nlohmann::json::parse(records[1].json)["$set"]["email"], "ann@example.com");

  resetUser(clients_, "de_DE");
  EXPECT_EQ(flags_.user()->userID, std::nullopt);
  EXPECT_EQ(flags_.user()->locale, "de_DE");
  EXPECT_TRUE(flags_.user()->custom.empty());
  // The new distinct ID is not compared with a fixed value; it must merely stop being the old
  // user's.
  EXPECT_NE(product_->distinctId(), "u1");
  // Resetting also drops the two records still queued for the previous user.
  EXPECT_TRUE(product_->queued().empty());
}

TEST_F(IdentityClientsTest, ConversionValueIsStoredOnlyOnSuccess) {
  EXPECT_EQ(storedConversionValue(*defaults_), std::nullopt);
  defaults_->set("SKANLastConversionValue", "3");
  EXPECT_EQ(storedConversionValue(*defaults_), std::nullopt);  // not an integer
  // Removing the bad text gives the error cases below an empty slot, so a value found there could
  // come only from the handler.
  defaults_->remove("SKANLastConversionValue");

  handleConversionValueUpdate(*analytics_, *defaults_, AdNetworkError{"denied", 10});
  EXPECT_EQ(storedConversionValue(*defaults_), std::nullopt);
  auto events = flags_.queuedEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "skad_network_update_conversion_error");
  EXPECT_EQ(events[0].metadata.at("errorCode"), "10");
  EXPECT_EQ(events[0].metadata.at("value"), "0");

  handleConversionValueUpdate(*analytics_, *defaults_, AdNetworkError{"other", std::nullopt});
  // The queue keeps growing across the calls: index 0 is the error with a code, index 1 the one
  // without, index 2 the success. A missing code leaves the key out rather than writing an empty
  // value.
  EXPECT_FALSE(flags_.queuedEvents()[1].metadata.contains("errorCode"));

  handleConversionValueUpdate(*analytics_, *defaults_, std::nullopt);
  // A stored 0 is distinct from nullopt, so this proves that a write took place.
  EXPECT_EQ(storedConversionValue(*defaults_), 0);
  EXPECT_EQ(flags_.queuedEvents()[2].name, "skad_network_update_conversion_success");
}

}  // namespace
}  // namespace zorb::telemetry
