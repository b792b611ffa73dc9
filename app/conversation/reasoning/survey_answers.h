// The answers of a reply's in-chat survey, as analytics: the properties of a
// Likert, thumbs or free-text answer, and how a survey reports them. A
// survey's answers leave the app only as events: one named after the
// survey's reporting name (to the feature-flag service, the answer as JSON
// text under "responseData") and "chat_survey_sent" (to product analytics,
// the answer with "survey_name"). A survey without a reporting name records
// nothing.
//
// Pure functions apart from the events; any thread.
//
//   auto answer = choiceAnswerProperties("likert", question.id, question.choices, tapped.valueID);
//   logSurveyAnswer(survey, answer, log);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/survey.h"
#include "app/telemetry/analytics_value.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::telemetry {
class ZorbAnalytics;
}

namespace zorb::conversation {

// Where the reasoning views send an analytics event without value:
// `properties` is an object (nested lists and objects go out as their JSON
// text). The chat view model's host is one; `analyticsEventLog` adapts the
// app's analytics.
using AnalyticsEventLog =
    std::function<void(const std::string& name, const foundation::Json& properties, const telemetry::Trackers& trackers)>;
AnalyticsEventLog analyticsEventLog(telemetry::ZorbAnalytics& analytics);

// {"type": type, "id": elementId, "value": [{"valueId": v, "value": v == tapped}...]},
// one entry per choice in the question's order.
foundation::Json choiceAnswerProperties(std::string_view type, const std::string& elementId,
                                        const std::vector<models::SurveyChoice>& choices,
                                        const std::string& tappedValueId);

// {"type": "textbox", "id": ..., "value": text} for the survey's first text
// box with a non-empty id; none when it has no such element.
std::optional<foundation::Json> textAnswerProperties(const models::Survey& survey, const std::string& text);

// Sends the two answer events (nothing when the reporting name is empty).
void logSurveyAnswer(const models::Survey& survey, const foundation::Json& properties, const AnalyticsEventLog& log);

// Reports `text` as the answer to the survey's text box (see
// textAnswerProperties); nothing without one.
void submitSurveyText(const models::Survey& survey, const std::string& text, const AnalyticsEventLog& log);

}  // namespace zorb::conversation
