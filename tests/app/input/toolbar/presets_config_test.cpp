// Prompt presets: the list from "presets_config" or the defaults, and the
// development setup's flag values decoding without a fallback.
#include <gtest/gtest.h>

#include "app/input/toolbar/presets_fixture.h"
#include "app/models/typeaheads.h"
#include "app/models/zorb_language_model.h"
#include "platform/foundation/json_document.h"
#include "tools/devbackend/toolbar_flag_values.h"

namespace zorb::input {
namespace {

using foundation::Json;
using Action = models::Preset::Action;
using testing::PresetsTest;

// Runs the loader on each config and compares titles and log lines. A list that decodes is used as
// it is, even when empty. One bad entry rejects the whole list: with "A" valid and "B" unknown,
// the six defaults appear and "A" does not.
TEST_F(PresetsTest, TheConfigListOrTheDefaultsWithAWarning) {
  static const struct {
    const char* name;
    const char* config;
    std::vector<std::string> titles;
    // Null means that loading must log nothing. Otherwise a line with this prefix has to appear
    // along with the one announcing the fallback.
    const char* logPrefix;
  } cases[] = {
      {"one entry without icons", R"({"presets":[{"title":"Fix my photo","action":"editImage"}]})", {"Fix my photo"}, nullptr},
      {"empty list", R"({"presets":[]})", {}, nullptr},
      {"unknown action", R"({"presets":[{"title":"A","action":"editImage"},{"title":"B","action":"dance"}]})",
       {"Talk to Nolu", "Create Images", "Take Photo", "Edit Image", "Analyze Docs", "Customize Zorb"},
       "Error decoding presets: "},
      {"missing title", R"({"presets":[{"action":"editImage"}]})",
       {"Talk to Nolu", "Create Images", "Take Photo", "Edit Image", "Analyze Docs", "Customize Zorb"},
       "Error decoding presets: "},
      {"no presets key", R"({"other":1})",
       {"Talk to Nolu", "Create Images", "Take Photo", "Edit Image", "Analyze Docs", "Customize Zorb"},
       "Error decoding presets: "},
      {"not an object", R"([1,2])",
       {"Talk to Nolu", "Create Images", "Take Photo", "Edit Image", "Analyze Docs", "Customize Zorb"},
       "Invalid PresetsConfig JSON object: "},
  };
  for (const auto& c : cases) {
    // Cleared for each case, or the warnings of an earlier case would satisfy or break the checks
    // of a later one.
    logs_.clear();
    config_ = models::testing::parsedJson(c.config);
    std::vector<std::string> titles;
    for (const auto& p : Presets::load(env())) titles.push_back(p.title);
    EXPECT_EQ(titles, c.titles) << c.name;
    if (c.logPrefix) {
      EXPECT_TRUE(logged(c.logPrefix)) << c.name;
      EXPECT_TRUE(logged("FALLING BACK to default presets")) << c.name;
    } else {
      EXPECT_TRUE(logs_.empty()) << c.name;
    }
  }
  config_ = models::testing::parsedJson(R"({"presets":[{"title":"Fix my photo","action":"editImage"}]})");
  // An entry that names no icon shows "circle".
  EXPECT_EQ(Presets::load(env()).front().displayIcon(), (models::Preset::Icon{false, "circle"}));
}

TEST_F(PresetsTest, TheDevelopmentFlagValuesDecodeWithoutFallingBack) {
  for (const char* provider : {"zorb", "bing"}) {
    // Writing the values out and parsing them again turns the development setup's JSON type into
    // the one the app decodes, by way of text as a real response would be.
    const auto values = Json::parse(devbackend::toolbarFlagValues(provider).dump());
    config_ = std::make_shared<const Json>(values["dynamic_configs"]["presets_config"]);
    logs_.clear();
    const auto presets = Presets::load(env());
    // Falling back always logs in the cases above, so silence shows that the list itself decoded.
    // The count agrees: seven entries here against six defaults.
    EXPECT_TRUE(logs_.empty());
    ASSERT_EQ(presets.size(), 7u);
    EXPECT_EQ(presets[3].action, Action::photosTemplate);
    const auto typeaheads = models::TypeaheadsConfig::fromDynamicConfig(
        values["dynamic_configs"]["ios_typeaheads_config"], [](int, std::string_view) {});
    ASSERT_TRUE(typeaheads) << provider;
    EXPECT_EQ(typeaheads->provider, std::string(provider) == "zorb" ? models::TypeaheadsConfig::Provider::zorb
                                                                     : models::TypeaheadsConfig::Provider::bing);
    // Both lists must decode, be non-empty and lead with the auto model flagged as default;
    // reordering the development values would break this.
    for (const char* list : {"authed_zorb_models", "authless_zorb_models"}) {
      const auto models = models::ZorbLanguageModels::fromDynamicConfig(values["dynamic_configs"][list],
                                                                        [](int, std::string_view) {});
      ASSERT_TRUE(models) << list;
      ASSERT_FALSE(models->models.empty());
      EXPECT_TRUE(models->models.front().isDefault);
      EXPECT_EQ(models->models.front().modelMode, models::ZorbLanguageModelMode::auto_) << list;
    }
  }
  // Values already named are left alone.
  nlohmann::json values = {{"feature_gates", {{"brave_autocomplete_enabled", false}}}};
  devbackend::addToolbarFlagValues(values);
  EXPECT_FALSE(values["feature_gates"]["brave_autocomplete_enabled"].get<bool>());
  EXPECT_TRUE(values["dynamic_configs"].contains("presets_config"));
}

}  // namespace
}  // namespace zorb::input
