/*
 * Takes the sheet from typed text to a finished submission. submit checks that there is something
 * to send, builds the metadata and spawns send as a detached task on the context's loop; send
 * awaits the backend, logs the event and closes the sheet, with a detour for surveys. The subjects
 * for text, state, category and error carry input and progress between the sheet and these
 * methods, and the state also keeps a second submission from starting.
 */
#include "app/conversation/reasoning/report_issue_sheet_model.h"

#include "api/backend/backend_error.h"
#include "app/chat/message_analytics.h"
#include "app/conversation/reasoning/survey_answers.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::conversation {


// Kept by hand in declaration order, so a new enum value has to be added here as well as to
// rawValue and displayName.
const std::vector<ReportIssueSheetModel::Category>& ReportIssueSheetModel::allCategories() {
  static const std::vector<Category> all = {Category::incorrectAnswer, Category::tooWordy,
                                            Category::wantedSomethingElse, Category::offsensiveUnsafe};
  return all;
}

// These strings go into the report's metadata and the analytics event, so renaming one changes the
// reported data.
std::string ReportIssueSheetModel::rawValue(Category category) {
  switch (category) {
    case Category::incorrectAnswer: return "incorrectAnswer";
    case Category::tooWordy: return "tooWordy";
    case Category::wantedSomethingElse: return "wantedSomethingElse";
    case Category::offsensiveUnsafe: return "offsensiveUnsafe";
  }
  return {};
}

std::string ReportIssueSheetModel::displayName(Category category) {
  switch (category) {
    case Category::incorrectAnswer: return "Incorrect answer";
    case Category::tooWordy: return "Too wordy";
    case Category::wantedSomethingElse: return "Wanted something else";
    case Category::offsensiveUnsafe: return "Offensive/unsafe";
  }
  return {};
}

models::IssueReportMetadata ReportIssueSheetModel::metadata(const MetadataSources& sources, std::string feedbackType,
                                                            std::optional<std::string> responseId) {
  models::IssueReportMetadata m;
  // An empty region counts as absent: "DE" stays "DE", while "" and no value both give "US".
  m.countryCode = sources.localeRegion && !sources.localeRegion->empty() ? *sources.localeRegion : "US";
  m.conversationId = sources.conversationId;
  m.modelId = sources.modelId;
  m.userId = sources.userId;
  m.feedbackType = std::move(feedbackType);
  m.responseId = std::move(responseId);
  return m;
}

std::shared_ptr<ReportIssueSheetModel> ReportIssueSheetModel::make(Context context, Options options) {
  return std::make_shared<ReportIssueSheetModel>(std::move(context), std::move(options));
}

ReportIssueSheetModel::ReportIssueSheetModel(Context context, Options options)
    : options(std::move(options)), context_(std::move(context)) {}

bool ReportIssueSheetModel::canSubmit() const { return !text.value().empty() || options.message.has_value(); }

void ReportIssueSheetModel::submit() {
  ZORB_ASSERT_UI_THREAD();
  // The state check turns away a second tap while a report is processing or already sent. With a
  // reply attached, empty text passes canSubmit.
  if (!canSubmit() || state.value() != ReportState::start) return;
  state.send(ReportState::processing);
  errorMessage.send(std::nullopt);
  const std::optional<Category> category = selectedCategory.value();
  // Read at submission time, so the ids are those current when the user sends. Without a source
  // function the ids stay absent.
  const MetadataSources sources = context_.metadataSources ? context_.metadataSources() : MetadataSources{};
  std::optional<std::string> responseId;
  if (options.message) responseId = options.message->responseID;
  auto meta = metadata(sources, category ? rawValue(*category) : "no_category", std::move(responseId));
  // shared_from_this needs the model to be owned by a shared_ptr, as make provides. The text is
  // copied, so later edits don't reach the running report.
  runtime::spawnDetached(*context_.loop, send(shared_from_this(), text.value(), std::move(meta), category));
}

// Parameters are taken by value because the coroutine outlives the call to submit; references
// would dangle after the first suspension.
runtime::Task<void> ReportIssueSheetModel::send(std::shared_ptr<ReportIssueSheetModel> self, std::string text,
                                                models::IssueReportMetadata metadata,
                                                std::optional<Category> category) {
  auto outcome = co_await self->context_.backend->feedback().userIssueReport(text, std::move(metadata));
  if (!outcome.ok()) {
    // The user keeps the text and may send it again.
    self->errorMessage.send(backend::readableDescription(outcome.error()));
    // Set after the message, so an observer of the state already finds the error. Back in start,
    // submit accepts another try.
    self->state.send(ReportState::start);
    co_return;
  }
  self->logSent(text, category);
  // On this path the state stays at processing until the sheet closes, so submit keeps refusing.
  if (self->options.survey) {
    submitSurveyText(*self->options.survey, text, self->context_.logEvent);
    if (!co_await runtime::sleep(std::chrono::milliseconds(200))) co_return;
    if (self->context_.didSendSurveyResults) self->context_.didSendSurveyResults->send(*self->options.survey);
    if (self->context_.dismiss) self->context_.dismiss();
    co_return;
  }
  self->state.send(ReportState::sent);
  if (!co_await runtime::sleep(std::chrono::seconds(1))) co_return;
  if (self->context_.dismiss) self->context_.dismiss();
}

void ReportIssueSheetModel::logSent(const std::string& text, const std::optional<Category>& category) {
  if (!context_.logEvent) return;
  foundation::Json properties =
      options.message ? chat::responseAnalyticsProperties(*options.message) : foundation::Json::object();
  // Without a category the event carries null, whereas the metadata says "no_category".
  properties["feedback_type"] = category ? foundation::Json(rawValue(*category)) : foundation::Json(nullptr);
  properties["feedback_text"] = text;
  properties["from_survey"] = options.survey.has_value();
  context_.logEvent("chat_report_issue_sent", properties, telemetry::allTrackers());
}

}  // namespace zorb::conversation
