/*
 * Converts the small optional parts of a chat turn: tool switches, follow-up suggestions and
 * surveys. Presence matters as much as value here, so optional wire fields are tested with their
 * has_ accessors before being read, and optional app values before being written. A suggestion
 * reuses the tool switch conversion, and the survey's scale and thumbs questions share one helper
 * for their choices.
 */
#include "api/backend/conversions/reply_extras_conversion.h"

#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_extras.pb.h"

namespace zorb::backend {

namespace {

// A template because the scale and thumbs lists may hold different message types; it needs only
// size(), iteration, and value_id() and label() on each element.
template <class Choices>
std::vector<models::SurveyChoice> choicesOf(const Choices& values) {
  std::vector<models::SurveyChoice> out;
  out.reserve(static_cast<std::size_t>(values.size()));
  for (const auto& value : values) out.push_back({value.value_id(), value.label()});
  return out;
}

}  // namespace

zorb_api::ToolOverrides toolOverridesToWire(const models::ToolOverrides& o) {
  zorb_api::ToolOverrides out;
  // The test is on the optional, not on the boolean inside: a switch set to false is still written
  // as an explicit false, while an empty one stays absent. A new switch needs a line here and one
  // in toolOverridesFromWire, or it is lost in one direction.
  if (o.imageGen) out.set_image_gen(*o.imageGen);
  if (o.webSearch) out.set_web_search(*o.webSearch);
  if (o.vaneSearch) out.set_vane_search(*o.vaneSearch);
  if (o.vaneMediaSearch) out.set_vane_media_search(*o.vaneMediaSearch);
  if (o.trendsSearch) out.set_trends_search(*o.trendsSearch);
  if (o.vanePostAnalyze) out.set_vane_post_analyze(*o.vanePostAnalyze);
  if (o.videoGen) out.set_video_gen(*o.videoGen);
  if (o.audioGen) out.set_audio_gen(*o.audioGen);
  return out;
}

models::ToolOverrides toolOverridesFromWire(const zorb_api::ToolOverrides& o) {
  models::ToolOverrides out;
  // Reading without the check would turn an absent switch into false, and the two states would
  // merge.
  if (o.has_image_gen()) out.imageGen = o.image_gen();
  if (o.has_web_search()) out.webSearch = o.web_search();
  if (o.has_vane_search()) out.vaneSearch = o.vane_search();
  if (o.has_vane_media_search()) out.vaneMediaSearch = o.vane_media_search();
  if (o.has_trends_search()) out.trendsSearch = o.trends_search();
  if (o.has_vane_post_analyze()) out.vanePostAnalyze = o.vane_post_analyze();
  if (o.has_video_gen()) out.videoGen = o.video_gen();
  if (o.has_audio_gen()) out.audioGen = o.audio_gen();
  return out;
}

models::FollowUpSuggestion followUpSuggestionFromWire(const zorb_api::FollowUpSuggestion& s) {
  models::FollowUpSuggestion out;
  if (s.has_properties()) {
    out.properties = models::FollowUpSuggestionProperties{s.properties().message_type(),
                                                          s.properties().follow_up_type()};
  }
  out.label = s.label();
  if (s.has_tool_overrides()) out.toolOverrides = toolOverridesFromWire(s.tool_overrides());
  return out;
}

models::Survey surveyFromWire(const zorb_api::Survey& survey) {
  models::Survey out;
  out.title = survey.survey_title();
  out.reportingName = survey.statsig_survey_name();
  out.questions.reserve(static_cast<std::size_t>(survey.elements_size()));
  for (const auto& element : survey.elements()) {
    models::SurveyQuestion q;
    // The oneof case picks which accessor is valid; reading another member would return an empty
    // default message.
    switch (element.element_case()) {
      case zorb_api::SurveyElement::kTextBox:
        q.kind = models::SurveyQuestionKind::textBox;
        q.id = element.text_box().id();
        if (element.text_box().has_placeholder()) q.placeholder = element.text_box().placeholder();
        break;
      case zorb_api::SurveyElement::kLikert:
        q.kind = models::SurveyQuestionKind::likert;
        q.id = element.likert().id();
        q.choices = choicesOf(element.likert().values());
        break;
      case zorb_api::SurveyElement::kThumbs:
        q.kind = models::SurveyQuestionKind::thumbs;
        q.id = element.thumbs().id();
        q.choices = choicesOf(element.thumbs().values());
        break;
      // Nothing is filled in, so the question keeps its default kind and an empty id.
      case zorb_api::SurveyElement::ELEMENT_NOT_SET:
        break;
    }
    // Sits after the switch so that every element yields a question and question i matches element
    // i.
    out.questions.push_back(std::move(q));
  }
  return out;
}

}  // namespace zorb::backend
