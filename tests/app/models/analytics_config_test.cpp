#include "app/models/analytics_config.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/models/json_records.h"

namespace zorb::models {
namespace {

TEST(AnalyticsConfigTest, DecodesFromDynamicConfig) {
  std::vector<std::string> lines;
  ModelLogger log = [&](int level, std::string_view line) {
    lines.push_back(std::to_string(level) + " " + std::string(line));
  };
  auto config = AnalyticsConfig::fromDynamicConfig(
      Json{{"trackNetworkWithMixpanel", true}, {"excludedEvents", Json::array()}, {"firstTokenThreshold", 5000}},
      log);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->firstTokenThreshold, 5000.0);
  EXPECT_TRUE(config->excludedEvents.empty());
  EXPECT_TRUE(lines.empty());

  EXPECT_FALSE(AnalyticsConfig::fromDynamicConfig(
      Json{{"trackNetworkWithMixpanel", true}, {"excludedEvents", Json::array()}}, log));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("1 Error decoding analytics config: ")) << lines[0];

  EXPECT_FALSE(AnalyticsConfig::fromDynamicConfig(
      Json{{"trackNetworkWithMixpanel", true}, {"firstTokenThreshold", INFINITY}}, log));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[1].starts_with("2 Invalid AnalyticsConfig JSON object: ")) << lines[1];

  // Text that is not UTF-8 cannot be serialised: no record and no line.
  EXPECT_FALSE(AnalyticsConfig::fromDynamicConfig(Json{{"excludedEvents", "\xff"}}, log));
  EXPECT_EQ(lines.size(), 2u);
}

TEST(AvailableModelsTest, TextFormRoundTripsAndRejectsPartialRecords) {
  AvailableModels models;
  models.defaultModel.anon = "zorb_3_1";
  models.models = {ZorbLanguageModel::signedInDefault(), ZorbLanguageModel{.id = "b", .title = "B"}};
  models.unavailableModels = {ZorbLanguageModel{.id = "c"}};
  auto back = AvailableModels::fromRawValue(models.rawValue());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->defaultModel.anon, "zorb_3_1");
  ASSERT_EQ(back->models.size(), 2u);
  EXPECT_EQ(back->models[1].title, "B");
  EXPECT_EQ(back->unavailableModels.size(), 1u);

  EXPECT_FALSE(AvailableModels::fromRawValue(""));
  EXPECT_FALSE(AvailableModels::fromRawValue(R"({"defaultModel":{"anon":"x"},"models":[]})"));
}

}  // namespace
}  // namespace zorb::models
