#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/temp_folder.h"

namespace zorb::featureflags {
namespace {

using foundation::testing::TempFolder;

class FeatureFlagClientTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    auto path = (folder_ / name).string();
    std::ofstream(path) << text;
    return path;
  }
  FeatureFlagOptions options(std::string bootstrap, std::string overrides = {}) {
    FeatureFlagOptions o;
    o.bootstrapPath = std::move(bootstrap);
    o.overridePath = std::move(overrides);
    return o;
  }
  std::optional<std::string> start(FeatureFlagOptions o, std::string key = "client-key") {
    std::optional<std::string> error = "not called";
    client_.start(key, FeatureFlagUser{"u1", "en_US", {}}, std::move(o),
                  [&](std::optional<std::string> e) { error = std::move(e); });
    return error;
  }

  TempFolder folder_;
  runtime::VirtualClock clock_;
  FeatureFlagClient client_{clock_};
};

const char* kBootstrap = R"({
  "feature_gates": {"allow_authless": true, "eu_default_off": false, "odd": "yes"},
  "dynamic_configs": {"ios_analytics_config": {"trackNetworkWithMixpanel": true}},
  "param_stores": {"settings": {"minimum_age": 13, "label": "hi", "ratio": 0.5,
                                "types": ["a", "b"], "mixed": ["a", 1]}}
})";

TEST_F(FeatureFlagClientTest, BeforeStartEverythingAnswersDefaults) {
  EXPECT_FALSE(client_.checkGate("allow_authless"));
  EXPECT_TRUE(client_.getDynamicConfig("ios_analytics_config").value.empty());
  EXPECT_EQ(client_.getParameterStore("settings").getInt("minimum_age", 18), 18);
  EXPECT_EQ(client_.details().source, ValueSource::uninitialized);
}

TEST_F(FeatureFlagClientTest, BootstrapServesGatesConfigsAndTypedParameters) {
  ASSERT_EQ(start(options(write("boot.json", kBootstrap))), std::nullopt);
  EXPECT_TRUE(client_.checkGate("allow_authless"));
  EXPECT_FALSE(client_.checkGate("eu_default_off"));
  EXPECT_FALSE(client_.checkGate("odd"));  // not a Boolean
  EXPECT_FALSE(client_.checkGate("unknown"));
  EXPECT_EQ(client_.getDynamicConfig("ios_analytics_config").value["trackNetworkWithMixpanel"], true);

  auto store = client_.getParameterStore("settings");
  EXPECT_EQ(store.getInt("minimum_age", 18), 13);
  EXPECT_EQ(store.getString("minimum_age", "d"), "d");  // wrong type answers the default
  EXPECT_EQ(store.getString("label", "d"), "hi");
  EXPECT_EQ(store.getInt("ratio", 7), 7);  // fractional is not a whole number
  EXPECT_DOUBLE_EQ(store.getDouble("ratio", 0), 0.5);
  EXPECT_EQ(store.getStringArray("types", {}), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(store.getStringArray("mixed", {"d"}), (std::vector<std::string>{"d"}));
  EXPECT_FALSE(client_.getParameterStore("lumora").getBool("x", false));

  auto details = client_.details();
  EXPECT_EQ(details.source, ValueSource::bootstrap);
  EXPECT_EQ(details.reason, ValueReason::recognized);
  EXPECT_EQ(details.receivedAtMs, std::chrono::duration_cast<std::chrono::milliseconds>(
                                      clock_.wallNow().time_since_epoch()).count());
}

TEST_F(FeatureFlagClientTest, OverridesReplaceEntriesByName) {
  auto boot = write("boot.json", kBootstrap);
  auto over = write("over.json", R"({"feature_gates": {"eu_default_off": true},
                                     "param_stores": {"settings": {"minimum_age": 21}}})");
  ASSERT_EQ(start(options(boot, over)), std::nullopt);
  EXPECT_TRUE(client_.checkGate("allow_authless"));
  EXPECT_TRUE(client_.checkGate("eu_default_off"));
  EXPECT_EQ(client_.getParameterStore("settings").getInt("minimum_age", 0), 21);
  EXPECT_FALSE(client_.getParameterStore("settings").has("label"));  // the whole store is replaced
  EXPECT_EQ(client_.details().reason, ValueReason::localOverride);
}

TEST_F(FeatureFlagClientTest, BadInputReportsAnErrorAndServesDefaults) {
  static const struct { const char* text; } cases[] = {{"{not json"}, {"[1,2]"}, {""}};
  for (const auto& c : cases) {
    auto error = start(options(write("bad.json", c.text)));
    ASSERT_TRUE(error.has_value()) << c.text;
    EXPECT_EQ(client_.details().source, ValueSource::invalidBootstrap);
    EXPECT_FALSE(client_.checkGate("allow_authless"));
  }
  EXPECT_TRUE(start(options((folder_ / "missing.json").string())).has_value());
  // A good bootstrap with a missing key still fails and serves nothing.
  EXPECT_EQ(start(options(write("boot.json", kBootstrap)), ""), "missing client key");
  EXPECT_FALSE(client_.checkGate("allow_authless"));
  EXPECT_EQ(client_.details().source, ValueSource::noValues);
}

TEST_F(FeatureFlagClientTest, UpdateUserKeepsValuesAndFailsBeforeStart) {
  std::optional<std::string> error;
  client_.updateUser({"u2", "de_DE", {}}, [&](auto e) { error = e; });
  EXPECT_EQ(error, "client not started");
  ASSERT_EQ(start(options(write("boot.json", kBootstrap))), std::nullopt);
  bool called = false;
  client_.updateUser({std::nullopt, "de_DE", {}}, [&](auto e) { called = !e.has_value(); });
  EXPECT_TRUE(called);
  EXPECT_EQ(client_.user()->userID, std::nullopt);
  EXPECT_TRUE(client_.checkGate("allow_authless"));
}

TEST_F(FeatureFlagClientTest, EventsQueueUntilFlushOrTheQueueLimit) {
  std::vector<std::vector<FeatureFlagEvent>> batches;
  client_.setFlushSink([&](std::vector<FeatureFlagEvent> b) { batches.push_back(std::move(b)); });
  auto o = options("");
  o.maxQueuedEvents = 3;
  start(o);
  client_.logEvent("a", 1, {{"k", "v"}});
  client_.logEvent("b", 0, {});
  EXPECT_TRUE(batches.empty());
  ASSERT_EQ(client_.queuedEvents().size(), 2u);
  EXPECT_EQ(client_.queuedEvents()[0].userID, "u1");
  client_.logEvent("c", 2, {});  // reaches the limit
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].size(), 3u);
  EXPECT_EQ(batches[0][1].value, 0);
  client_.logEvent("d", 1, {});
  client_.flush();
  client_.flush();  // nothing queued: no empty batch
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[1][0].name, "d");
  EXPECT_TRUE(client_.queuedEvents().empty());
}

}  // namespace
}  // namespace zorb::featureflags
