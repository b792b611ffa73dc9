/*
 * Checks the extras that come with a reply: tool switches, follow-up suggestions and surveys. Tool
 * switches are converted both ways and compared as serialized bytes, while the other two are only
 * read from the wire. Much of it turns on presence: a field that was sent empty or false must stay
 * distinct from one that was not sent.
 */
#include "api/backend/conversions/reply_extras_conversion.h"

#include <gtest/gtest.h>

#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_extras.pb.h"

namespace zorb::backend {
namespace {

// Serialized bytes show presence, which a plain getter would hide: an unset switch adds nothing,
// while one set to false still adds its key and a zero.
std::string bytesOf(const models::ToolOverrides& overrides) {
  return toolOverridesToWire(overrides).SerializeAsString();
}

TEST(ReplyExtrasConversionTest, ToolSwitchesWriteExactlyTheSetOnesAndReadBackAlike) {
  // The byte strings are given with their length because they may contain zero bytes, at which a
  // string built from the bare literal would end. For example, webSearch = false is written as two
  // bytes, the key of field 2 and the value 0; without the length the second would be lost.
  static const struct {
    const char* name;
    models::ToolOverrides overrides;
    std::string bytes;
  } cases[] = {
      {"every switch unset", {}, ""},
      {"switched off is written", {.webSearch = false}, std::string("\x10\x00", 2)},
      {"first and last", {.imageGen = true, .audioGen = true}, std::string("\x08\x01\x40\x01", 4)},
      {"all eight in field order",
       {true, false, true, false, true, false, true, false},
       std::string("\x08\x01\x10\x00\x18\x01\x20\x00\x28\x01\x30\x00\x38\x01\x40\x00", 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bytesOf(c.overrides), c.bytes);
    zorb_api::ToolOverrides wire;
    // Reading starts from the expected bytes and not from the output of bytesOf, so a mistake made
    // alike in both directions would still show.
    ASSERT_TRUE(wire.ParseFromString(c.bytes));
    EXPECT_EQ(toolOverridesFromWire(wire), c.overrides);
  }
}

TEST(ReplyExtrasConversionTest, AFollowUpKeepsWhatItsRecordHolds) {
  zorb_api::FollowUpSuggestion wire;
  wire.set_label("Think harder");
  // Neither properties nor tool overrides were sent, so both must stay empty in the model.
  EXPECT_EQ(followUpSuggestionFromWire(wire), (models::FollowUpSuggestion{.label = "Think harder"}));

  wire.mutable_properties()->set_follow_up_type("THINK_HARDER");
  wire.mutable_properties()->set_message_type("reask");
  wire.mutable_tool_overrides();  // present, every switch unset
  const models::FollowUpSuggestion read = followUpSuggestionFromWire(wire);
  ASSERT_TRUE(read.properties);
  EXPECT_EQ(read.properties->followUpType, "THINK_HARDER");
  EXPECT_EQ(read.properties->messageType, "reask");
  // The comparison fails on an empty optional, so it proves that overrides sent with no switch set
  // are kept as a value.
  EXPECT_EQ(read.toolOverrides, models::ToolOverrides{});
}

TEST(ReplyExtrasConversionTest, SurveyElementsBecomeQuestionsInOrderAndAnEmptyElementIsAStepWithNoQuestion) {
  zorb_api::Survey wire;
  wire.set_survey_title("How was it?");
  wire.set_statsig_survey_name("reply_quality");
  // Asking for the mutable likert part is what gives the new element its kind; the thumbs and text
  // box elements below work the same way.
  auto* likert = wire.add_elements()->mutable_likert();
  likert->set_id("q");
  // The question's own labels do not reach the model. Its choices come from the values, each an id
  // with a label, such as "1" with "Poor".
  likert->add_labels("ignored");
  for (auto [id, label] : {std::pair{"1", "Poor"}, std::pair{"2", "Good"}}) {
    auto* value = likert->add_values();
    value->set_value_id(id);
    value->set_label(label);
  }
  auto* thumbs = wire.add_elements()->mutable_thumbs();
  thumbs->set_id("t");
  auto* up = thumbs->add_values();
  up->set_value_id("up");
  up->set_label("thumbs_up");
  wire.add_elements()->mutable_text_box()->set_id("plain");
  auto* blank = wire.add_elements()->mutable_text_box();
  blank->set_id("blank");
  blank->set_placeholder("");  // present though empty
  // An element with no kind is not dropped: it becomes the fifth question, of kind none, so
  // positions still match the wire.
  wire.add_elements();

  using Kind = models::SurveyQuestionKind;
  const models::Survey survey = surveyFromWire(wire);
  EXPECT_EQ(survey, models::makeSurvey("How was it?", "reply_quality",
                                       {
                                           {.kind = Kind::likert, .id = "q", .choices = {{"1", "Poor"}, {"2", "Good"}}},
                                           {.kind = Kind::thumbs, .id = "t", .choices = {{"up", "thumbs_up"}}},
                                           {.kind = Kind::textBox, .id = "plain"},
                                           {.kind = Kind::textBox, .id = "blank", .placeholder = ""},
                                           {.kind = Kind::none},
                                       }));
}

}  // namespace
}  // namespace zorb::backend
