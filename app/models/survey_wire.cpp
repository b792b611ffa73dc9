/*
 * Carries surveys between the protobuf message and the plain question list. surveyQuestions reads
 * the message's elements and makeSurvey writes them. Both go through the elements in order and
 * keep one entry for each, so a question's index is the same on either side.
 */
#include "app/models/survey.h"

#include "zorb_api/chat_extras.pb.h"

namespace zorb::models {

namespace {

// A template because Likert and thumbs questions are read through the same value accessors. The
// order of the values is kept, and an empty list gives no choices.
template <class Choices>
std::vector<SurveyChoice> choicesOf(const Choices& values) {
  std::vector<SurveyChoice> out;
  out.reserve(static_cast<std::size_t>(values.size()));
  for (const auto& value : values) out.push_back({value.value_id(), value.label()});
  return out;
}

// The writing counterpart of choicesOf. Choices are appended, so the question passed in must not
// hold values yet; makeSurvey passes one from a newly added element.
template <class Question>
void setChoices(Question& question, const SurveyQuestion& from) {
  question.set_id(from.id);
  for (const auto& choice : from.choices) {
    auto* value = question.add_values();
    value->set_value_id(choice.valueID);
    value->set_label(choice.label);
  }
}

}  // namespace

// The reference points into the survey's message, so it must not be kept longer than the survey.
const std::string& surveyTitle(const Survey& survey) { return survey->survey_title(); }

const std::string& surveyReportingName(const Survey& survey) { return survey->statsig_survey_name(); }

std::vector<SurveyQuestion> surveyQuestions(const Survey& survey) {
  std::vector<SurveyQuestion> questions;
  questions.reserve(static_cast<std::size_t>(survey->elements_size()));
  for (const auto& element : survey->elements()) {
    SurveyQuestion q;
    switch (element.element_case()) {
      case zorb_api::SurveyElement::kTextBox:
        q.kind = SurveyQuestionKind::textBox;
        q.id = element.text_box().id();
        // Only a placeholder that is set gets copied, so one that is set but empty stays different
        // from none.
        if (element.text_box().has_placeholder()) q.placeholder = element.text_box().placeholder();
        break;
      case zorb_api::SurveyElement::kLikert:
        q.kind = SurveyQuestionKind::likert;
        q.id = element.likert().id();
        q.choices = choicesOf(element.likert().values());
        break;
      case zorb_api::SurveyElement::kThumbs:
        q.kind = SurveyQuestionKind::thumbs;
        q.id = element.thumbs().id();
        q.choices = choicesOf(element.thumbs().values());
        break;
      // The question keeps kind none and is still added below, so the element goes on counting as
      // a step.
      case zorb_api::SurveyElement::ELEMENT_NOT_SET:
        break;
    }
    questions.push_back(std::move(q));
  }
  return questions;
}

Survey makeSurvey(const std::string& title, const std::string& reportingName,
                  const std::vector<SurveyQuestion>& questions) {
  Survey survey;
  survey->set_survey_title(title);
  survey->set_statsig_survey_name(reportingName);
  for (const auto& q : questions) {
    auto* element = survey->add_elements();
    switch (q.kind) {
      case SurveyQuestionKind::textBox: {
        // Asking for the mutable text box already selects the element's case, so a text box with
        // an empty id still reads back as a text box.
        auto* box = element->mutable_text_box();
        box->set_id(q.id);
        if (q.placeholder) box->set_placeholder(*q.placeholder);
        break;
      }
      case SurveyQuestionKind::likert: setChoices(*element->mutable_likert(), q); break;
      case SurveyQuestionKind::thumbs: setChoices(*element->mutable_thumbs(), q); break;
      // The element was added above and stays without a question, which surveyQuestions reads back
      // as none.
      case SurveyQuestionKind::none: break;
    }
  }
  return survey;
}

}  // namespace zorb::models
