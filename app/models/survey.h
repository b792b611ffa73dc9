// Survey: the inline survey attached to a reply, held as the wire schema's
// message; two surveys are equal when title, survey name, elements and
// unknown fields are equal. The views read it, and the previews build it,
// through the plain questions below, never through the message.
//
//   Survey s = makeSurvey("How did we do?", "reply_quality",
//                         {{.kind = SurveyQuestionKind::textBox, .id = "why"}});
//   for (const SurveyQuestion& q : surveyQuestions(s)) ...
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/wire_value.h"

namespace zorb_api {
class Survey;
}  // namespace zorb_api

namespace zorb::models {

using Survey = WireValue<zorb_api::Survey>;

// One choice of a Likert or thumbs question.
struct SurveyChoice {
  std::string valueID;
  std::string label;

  friend bool operator==(const SurveyChoice&, const SurveyChoice&) = default;
};

// `none` is an element with no question set: it counts as a step of the
// survey but shows nothing.
enum class SurveyQuestionKind { none, textBox, likert, thumbs };

struct SurveyQuestion {
  SurveyQuestionKind kind = SurveyQuestionKind::none;
  std::string id;
  // A text box's placeholder, when it has one (even empty).
  std::optional<std::string> placeholder;
  // A Likert or thumbs question's choices, in order.
  std::vector<SurveyChoice> choices;

  friend bool operator==(const SurveyQuestion&, const SurveyQuestion&) = default;
};

const std::string& surveyTitle(const Survey& survey);
// The name the answers are reported under; empty: they are not reported.
const std::string& surveyReportingName(const Survey& survey);
// Every element in order, one question each.
std::vector<SurveyQuestion> surveyQuestions(const Survey& survey);

// A survey of the given questions (previews and tests).
Survey makeSurvey(const std::string& title, const std::string& reportingName,
                  const std::vector<SurveyQuestion>& questions);

}  // namespace zorb::models
