/*
 * Checks how a survey answer is built as JSON and where it is reported. Choice and text answers
 * are built by plain functions and compared directly. The event tests pass an answer through the
 * real analytics object and read both destinations: the feature-flag client gets it under the
 * survey's own name, the product client under a fixed event name.
 */
#include "app/conversation/reasoning/survey_answers.h"

#include <gtest/gtest.h>

#include "app/conversation/reasoning/recorded_analytics.h"
#include "platform/foundation/json_document.h"

namespace zorb::conversation {
namespace {

using foundation::Json;

std::vector<models::SurveyChoice> values(std::vector<std::string> ids) {
  // The label differs from the id, so an answer that used the label by mistake would not match.
  std::vector<models::SurveyChoice> out;
  for (const auto& id : ids) out.push_back({id, "label " + id});
  return out;
}

TEST(SurveyAnswersTest, AChoiceListsEveryValueWithOnlyTheTappedOnesTrue) {
  // The tapped value is compared with each id on its own, so a repeated id is true twice, and a
  // tap that matches nothing leaves every entry false. It is never added to the list.
  static const struct {
    const char* name;
    std::vector<std::string> ids;
    const char* tapped;
    const char* value;
  } cases[] = {
      {"middle of three", {"1", "2", "3"}, "2",
       R"([{"valueId":"1","value":false},{"valueId":"2","value":true},{"valueId":"3","value":false}])"},
      {"repeated id: both true", {"a", "a", "b"}, "a",
       R"([{"valueId":"a","value":true},{"valueId":"a","value":true},{"valueId":"b","value":false}])"},
      {"tapped value not in the list", {"x"}, "y", R"([{"valueId":"x","value":false}])"},
      {"no values", {}, "y", "[]"},
  };
  for (const auto& c : cases) {
    const Json answer = choiceAnswerProperties("likert", "q1", values(c.ids), c.tapped);
    EXPECT_EQ(answer["type"], "likert") << c.name;
    EXPECT_EQ(answer["id"], "q1") << c.name;
    // Compares the written text, which pins the order of the values and of the keys within each
    // entry as well as their content.
    EXPECT_EQ(answer["value"].dump(), c.value) << c.name;
  }
}

TEST(SurveyAnswersTest, TheTextAnswerGoesToTheFirstTextBoxWithAnId) {
  using Kind = models::SurveyQuestionKind;
  // The survey grows as the test goes on: a scale alone, then a text box without an id, then two
  // with ids. Neither of the first two stages can take the text, and of the last two the earlier
  // box wins.
  models::Survey survey;
  survey.questions.push_back({.kind = Kind::likert, .id = "scale"});
  EXPECT_FALSE(textAnswerProperties(survey, "hi")) << "no text box";
  survey.questions.push_back({.kind = Kind::textBox});  // an empty id
  EXPECT_FALSE(textAnswerProperties(survey, "hi")) << "only a text box without id";
  survey.questions.push_back({.kind = Kind::textBox, .id = "first"});
  survey.questions.push_back({.kind = Kind::textBox, .id = "second"});
  EXPECT_EQ(textAnswerProperties(survey, "hi"), (Json{{"type", "textbox"}, {"id", "first"}, {"value", "hi"}}));
}

class SurveyEventsTest : public ::testing::Test {
 protected:
  // Declared in the order they depend on each other: the loop needs the clock, and the analytics
  // need both.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  testing::RecordedAnalytics recorded_{loop_, clock_};
};

TEST_F(SurveyEventsTest, AnAnswerIsReportedUnderTheSurveyNameAndAsChatSurveySent) {
  const models::Survey survey =
      models::makeSurvey("", "reply_quality", {{.kind = models::SurveyQuestionKind::textBox, .id = "why"}});
  // The quotes in the text show that the answer is escaped correctly, as it travels inside a JSON
  // string.
  submitSurveyText(survey, "Too \"long\"", analyticsEventLog(recorded_.analytics()));

  const auto flags = recorded_.flagEvents();
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_EQ(flags[0].name, "reply_quality");
  // The whole answer is one string in the metadata, so it has to be parsed before comparing. The
  // product event carries the same fields as separate properties instead.
  EXPECT_EQ(Json::parse(flags[0].metadata.at("responseData")),
            (Json{{"type", "textbox"}, {"id", "why"}, {"value", "Too \"long\""}}));

  const auto product = recorded_.productEvents();
  ASSERT_EQ(product.size(), 1u);
  EXPECT_EQ(product[0]["event"], "chat_survey_sent");
  EXPECT_EQ(product[0]["properties"]["survey_name"], "reply_quality");
  EXPECT_EQ(product[0]["properties"]["id"], "why");
  EXPECT_EQ(product[0]["properties"]["value"], "Too \"long\"");
}

TEST_F(SurveyEventsTest, ASurveyWithoutAReportingNameRecordsNothing) {
  // The second argument is the name answers are reported under. When it is empty, neither a text
  // answer nor a choice may reach either destination.
  const models::Survey survey = models::makeSurvey("", "", {{.kind = models::SurveyQuestionKind::textBox, .id = "why"}});
  submitSurveyText(survey, "text", analyticsEventLog(recorded_.analytics()));
  logSurveyAnswer(survey, choiceAnswerProperties("thumbs", "t", values({"up"}), "up"), analyticsEventLog(recorded_.analytics()));
  EXPECT_TRUE(recorded_.flagEvents().empty());
  EXPECT_TRUE(recorded_.productEvents().empty());
}

}  // namespace
}  // namespace zorb::conversation
