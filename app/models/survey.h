// Survey: the inline survey attached to a reply: its title, the name its
// answers are reported under, and its questions in order. Plain value; any
// thread. The backend builds it from the reply stream; the previews build
// it with `makeSurvey`.
//
//   Survey s = makeSurvey("How did we do?", "reply_quality",
//                         {{.kind = SurveyQuestionKind::textBox, .id = "why"}});
//   for (const SurveyQuestion& q : surveyQuestions(s)) ...
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorb::models {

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

struct Survey {
  std::string title;
  // The name the answers are reported under; empty: they are not reported.
  std::string reportingName;
  // Every element in order, one question each.
  std::vector<SurveyQuestion> questions;

  friend bool operator==(const Survey&, const Survey&) = default;
};

inline const std::string& surveyTitle(const Survey& survey) { return survey.title; }
inline const std::string& surveyReportingName(const Survey& survey) { return survey.reportingName; }
inline const std::vector<SurveyQuestion>& surveyQuestions(const Survey& survey) { return survey.questions; }

// A survey of the given questions (previews and tests).
inline Survey makeSurvey(std::string title, std::string reportingName, std::vector<SurveyQuestion> questions) {
  return Survey{std::move(title), std::move(reportingName), std::move(questions)};
}

}  // namespace zorb::models
