#include "app/conversation/reasoning/survey_answers.h"

#include "app/telemetry/zorb_analytics.h"

namespace zorb::conversation {

namespace {

// An answer property as an analytics value: texts and flags as they are,
// anything structured (the list of a choice) as its JSON text.
telemetry::AnalyticsValue analyticsValue(const foundation::Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number()) return value.get<double>();
  if (value.is_null()) return telemetry::AnalyticsNull{};
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

foundation::Json choiceAnswerProperties(std::string_view type, const std::string& elementId,
                                        const google::protobuf::RepeatedPtrField<zorb_api::SurveyValue>& values,
                                        const std::string& tappedValueId) {
  foundation::Json list = foundation::Json::array();
  for (const auto& value : values) {
    list.push_back({{"valueId", value.value_id()}, {"value", value.value_id() == tappedValueId}});
  }
  return {{"type", std::string(type)}, {"id", elementId}, {"value", std::move(list)}};
}

std::optional<foundation::Json> textAnswerProperties(const models::Survey& survey, const std::string& text) {
  for (const auto& element : survey->elements()) {
    if (element.has_text_box() && !element.text_box().id().empty()) {
      return foundation::Json{{"type", "textbox"}, {"id", element.text_box().id()}, {"value", text}};
    }
  }
  return std::nullopt;
}

void logSurveyAnswer(const models::Survey& survey, const foundation::Json& properties,
                     telemetry::ZorbAnalytics& analytics) {
  const std::string& name = survey->statsig_survey_name();
  if (name.empty()) return;
  // Text that is not UTF-8 cannot be written as JSON: the event goes out
  // without its answer.
  telemetry::AnalyticsProperties data;
  try {
    data["responseData"] = properties.dump();
  } catch (const nlohmann::json::exception&) {
    data.clear();
  }
  analytics.logEvent(name, std::nullopt, data, {telemetry::AllowedTracker::statsig});

  telemetry::AnalyticsProperties sent;
  for (const auto& [key, value] : properties.items()) sent[key] = analyticsValue(value);
  sent["survey_name"] = name;
  analytics.logEvent("chat_survey_sent", std::nullopt, sent, {telemetry::AllowedTracker::mixpanel});
}

void submitSurveyText(const models::Survey& survey, const std::string& text, telemetry::ZorbAnalytics& analytics) {
  if (auto properties = textAnswerProperties(survey, text)) logSurveyAnswer(survey, *properties, analytics);
}

}  // namespace zorb::conversation
