// SurveyInlineView: a reply's survey as a small card under it, one element
// at a time. A Likert or thumbs tap reports the answer (survey_answers.h)
// and moves on; after the last one the survey is announced as completed on
// the chat hub. A text box's "Send Feedback" asks the hub for the
// report-issue sheet on the survey, which completes it once the report went
// out. On any announcement the card thanks the user, runs `onSubmit` and
// fades away 1.5 s later. Without a hub nothing is announced or heard.
//
// Declarative node; built and run on the main loop.
//
//   Node card = SurveyInlineView(reply, [] { clearSurvey(); }, {.hub = hub, .logEvent = log});
#pragma once

#include <functional>
#include <optional>

#include "app/conversation/reasoning/survey_answers.h"
#include "app/models/message.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

// The chat screen's subjects the card meets the sheet and other cards on.
struct SurveyHub {
  runtime::PassthroughSubject<std::pair<std::optional<models::Message>, std::optional<models::Survey>>>*
      showReportIssue = nullptr;
  runtime::PassthroughSubject<models::Survey>* didSendSurveyResults = nullptr;
  explicit operator bool() const { return showReportIssue && didSendSurveyResults; }
};

struct SurveyServices {
  SurveyHub hub;  // none: nothing is announced or heard
  AnalyticsEventLog logEvent;
  // Runs the fade 1.5 s after the thanks; no fade without it.
  runtime::MainLoop* loop = nullptr;
};

// The question shown at `index` of the message's survey: none without a
// survey, past the list, or for an element with no question set.
std::optional<models::SurveyQuestion> surveyQuestionAt(const models::Message& message, int index);

// The prompt of a text box: its placeholder when present (even empty), else
// "How could Zorb improve?".
std::string surveyTextBoxPrompt(const models::SurveyQuestion& textBox);

// The card. `initialElementIndex` and `submitted` set its starting state
// (previews and pictures).
ui::Node SurveyInlineView(const models::Message& message, std::function<void()> onSubmit, SurveyServices services = {},
                          int initialElementIndex = 0, bool submitted = false);

}  // namespace zorb::conversation
