/*
 * Covers two value types: a prompt, whose equality and hash leave out some fields, and its
 * properties, which travel as JSON. Prompts come from makeEmpty, which gives each its own local
 * id; a copy keeps that id, which is why the equality test edits copies.
 */
#include "app/models/imagegen/lumora_prompt.h"

#include <gtest/gtest.h>

#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::imagegen {
namespace {

TEST(LumoraPromptTest, EqualityIgnoresUtteranceAndConfirmation) {
  auto a = LumoraPrompt::makeEmpty();
  a.prompt = "cat";
  auto b = a;
  b.utterance = "say cat";
  b.confirmation = "ok";
  EXPECT_EQ(a, b);
  EXPECT_EQ(models::hashOf(a), models::hashOf(b));
  b.properties->isImageEdit = true;
  EXPECT_NE(a, b);
  // Starts again from a, so that the absent properties are the only difference left.
  b = a;
  b.properties.reset();
  EXPECT_NE(a, b);
  EXPECT_NE(a, LumoraPrompt::makeEmpty());  // a new local id every time
}

TEST(LumoraPromptTest, MakeEmptyHasDefaultProperties) {
  auto prompt = LumoraPrompt::makeEmpty();
  EXPECT_FALSE(prompt.localID.empty());
  ASSERT_TRUE(prompt.properties);
  EXPECT_EQ(*prompt.properties, LumoraProperties{});
  EXPECT_TRUE(prompt.prompt.empty());
  EXPECT_FALSE(prompt.confirmation);
}

TEST(LumoraPropertiesTest, EncodesOptionalKeysOnlyWhenPresent) {
  // Sorted keys fix the order of the text, so it can be compared as one string. Absent optionals
  // leave no key, while flags is written even when empty.
  auto json = foundation::JsonEncoder({.sortedKeys = true}).encode(LumoraProperties{});
  ASSERT_TRUE(json.ok()) << json.error().message();
  EXPECT_EQ(*json,
            R"({"enable_nsfw":false,"flags":{},"is_image_edit":false,"is_initial":false,"is_kids_mode":false,)"
            R"("skip_upsampler":false})");
}

TEST(LumoraPropertiesTest, RoundTripsAndRequiresTheBooleans) {
  LumoraProperties p{.flags = {{"a", "1"}}, .imageReference = "r", .isInitial = true, .sectionCount = 3,
                     .imageModelName = "image_fast", .lastPrompt = "x", .enableNsfw = true};
  auto json = foundation::JsonEncoder().encode(p);
  ASSERT_TRUE(json.ok());
  auto back = foundation::JsonDecoder().decode<LumoraProperties>(*json);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, p);
  EXPECT_EQ(models::hashOf(*back), models::hashOf(p));
  // A missing boolean fails the decoding; it is not read as false.
  EXPECT_FALSE(foundation::JsonDecoder().decode<LumoraProperties>(R"({"flags":{}})").ok());
  EXPECT_FALSE(foundation::JsonDecoder().decode<LumoraProperties>("{not json").ok());
}

}  // namespace
}  // namespace zorb::imagegen
