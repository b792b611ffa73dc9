#include "app/conversation/reasoning/survey_answers.h"

#include <nlohmann/json.hpp>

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
                                        const std::vector<models::SurveyChoice>& choices,
                                        const std::string& tappedValueId) {
  foundation::Json list = foundation::Json::array();
  for (const auto& choice : choices) {
    list.push_back({{"valueId", choice.valueID}, {"value", choice.valueID == tappedValueId}});
  }
  return {{"type", std::string(type)}, {"id", elementId}, {"value", std::move(list)}};
}

std::optional<foundation::Json> textAnswerProperties(const models::Survey& survey, const std::string& text) {
  for (const auto& question : models::surveyQuestions(survey)) {
    if (question.kind == models::SurveyQuestionKind::textBox && !question.id.empty()) {
      return foundation::Json{{"type", "textbox"}, {"id", question.id}, {"value", text}};
    }
  }
  return std::nullopt;
}

AnalyticsEventLog analyticsEventLog(telemetry::ZorbAnalytics& analytics) {
  return [&analytics](const std::string& name, const foundation::Json& properties, const telemetry::Trackers& trackers) {
    telemetry::AnalyticsProperties converted;
    if (properties.is_object()) {
      for (const auto& [key, value] : properties.items()) converted[key] = analyticsValue(value);
    }
    analytics.logEvent(name, std::nullopt, converted, trackers);
  };
}

void logSurveyAnswer(const models::Survey& survey, const foundation::Json& properties, const AnalyticsEventLog& log) {
  const std::string& name = models::surveyReportingName(survey);
  if (name.empty() || !log) return;
  // Text that is not UTF-8 cannot be written as JSON: the event goes out
  // without its answer.
  foundation::Json data = foundation::Json::object();
  try {
    data["responseData"] = properties.dump();
  } catch (const nlohmann::json::exception&) {
    data = foundation::Json::object();
  }
  log(name, data, {telemetry::AllowedTracker::statsig});
  foundation::Json sent = properties;
  sent["survey_name"] = name;
  log("chat_survey_sent", sent, {telemetry::AllowedTracker::mixpanel});
}

void submitSurveyText(const models::Survey& survey, const std::string& text, const AnalyticsEventLog& log) {
  if (auto properties = textAnswerProperties(survey, text)) logSurveyAnswer(survey, *properties, log);
}

}  // namespace zorb::conversation
