/*
 * Feeds hand-built model descriptions and a whole model list through the conversion and checks
 * what is derived from them. One description is changed step by step to show how its tags and mode
 * steer the result, while the list test looks at order, duplicates and the default model.
 */
#include "api/backend/conversions/model_list_conversion.h"

#include <gtest/gtest.h>

#include "zorb_api/models.pb.h"

namespace zorb::backend {
namespace {

TEST(ModelListConversionTest, ADescriptionGivesItsIdentifiersBadgeTagsAndMode) {
  zorb_api::ModelDescription d;
  d.set_model_id("z4");
  d.set_name("Zorb 4");
  d.set_description("Big");
  d.set_badge_text("  Beta\n");
  d.add_tags("think");
  d.add_tags("x");
  d.set_model_mode(model_config::MODEL_MODE_EXPERT);
  models::ZorbLanguageModel m = languageModelFromWire(d);
  EXPECT_EQ(m.badgeText, "Beta");
  // The identifier is the model's own id, given because one of the tags is "think".
  EXPECT_EQ(m.reasoningModelIdentifier, "z4");
  EXPECT_EQ(m.modelMode, models::ZorbLanguageModelMode::expert);
  EXPECT_EQ(m.superTitle, "Zorb 4");
  EXPECT_EQ(m.tags, (std::vector<std::string>{"think", "x"}));
  EXPECT_FALSE(m.isDefault);
  EXPECT_EQ(m.maxImageUploads, 4);

  // An empty mode stands for a field that was not sent. MODEL_MODE_ZORB_4_MINI_THINKING has a name
  // on the wire but no counterpart here, so it reads as unknown, just as 99 does.
  struct Case {
    std::optional<int> mode;
    models::ZorbLanguageModelMode expected;
  } cases[] = {{std::nullopt, models::ZorbLanguageModelMode::unknown},
               {model_config::MODEL_MODE_AUTO, models::ZorbLanguageModelMode::auto_},
               {model_config::MODEL_MODE_BRONTAL, models::ZorbLanguageModelMode::brontal},
               {model_config::MODEL_MODE_ZORB_4_MINI_THINKING, models::ZorbLanguageModelMode::unknown},
               {99, models::ZorbLanguageModelMode::unknown}};
  for (const auto& c : cases) {
    // The description is shared between rounds, so without this the case with no mode would see
    // the one set before it.
    d.clear_model_mode();
    if (c.mode) d.set_model_mode(static_cast<model_config::ModelMode>(*c.mode));
    EXPECT_EQ(languageModelFromWire(d).modelMode, c.expected);
  }
  d.clear_tags();
  // The tag is matched with its case: "Think" does not count as "think".
  d.add_tags("Think");
  EXPECT_FALSE(languageModelFromWire(d).reasoningModelIdentifier);
}

TEST(ModelListConversionTest, BothListsKeepEveryEntryInOrder) {
  zorb_api::GetModelsResponse r;
  // The empty id and the second "b" must survive, which is why four entries are expected.
  for (const char* id : {"b", "", "b", "a"}) r.add_models()->set_model_id(id);
  r.add_unavailable_models()->set_model_id("later");
  r.set_default_anon_model("a");
  const models::AvailableModels listed = availableModelsFromWire(r);
  ASSERT_EQ(listed.models.size(), 4u);
  EXPECT_EQ(listed.models[1].id, "");
  EXPECT_EQ(listed.models[3].id, "a");
  ASSERT_EQ(listed.unavailableModels.size(), 1u);
  EXPECT_EQ(listed.unavailableModels[0].id, "later");
  EXPECT_EQ(listed.defaultModel.anon, "a");
}

}  // namespace
}  // namespace zorb::backend
