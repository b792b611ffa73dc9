// ReportIssueSheetModel: the state and the submission of the report-issue
// sheet, in which the user writes feedback, optionally picks what was wrong
// with a reply, and sends it to the settings service with its metadata.
//
// The sheet serves a reply's menu (message given, categories shown), a
// survey's "Send Feedback" (survey given, no categories) and the settings
// screen (neither). Submitting moves `start` -> `processing`; once the
// report went out, without a survey the sheet shows `sent` and closes 1 s
// later; with a survey the text is reported as the survey's answer, the
// survey is announced as completed 0.2 s later and the sheet closes. When
// the report fails the sheet returns to `start` with the text kept and
// `errorMessage` set, and a survey is not completed.
//
// Lives on the main loop of its context. A submission still running when
// the sheet closes goes on to its end (the task keeps the model).
//
//   auto sheet = ReportIssueSheetModel::make(context, {.message = reply, .showCategories = true});
//   sheet->text.send("The numbers are off");
//   sheet->submit();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/backend/zorb_backend_protocol.h"
#include "app/models/issue_report_metadata.h"
#include "app/models/message.h"
#include "app/models/survey.h"
#include "app/conversation/reasoning/survey_answers.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task.h"

namespace zorb::conversation {

class ReportIssueSheetModel : public std::enable_shared_from_this<ReportIssueSheetModel> {
 public:
  enum class ReportState { start, processing, sent };
  enum class Category { incorrectAnswer, tooWordy, wantedSomethingElse, offsensiveUnsafe };
  static const std::vector<Category>& allCategories();
  static std::string rawValue(Category category);
  static std::string displayName(Category category);

  // Where the metadata's app-wide values come from; each may be absent.
  struct MetadataSources {
    std::optional<std::string> localeRegion;
    std::optional<std::string> conversationId;
    std::optional<std::string> modelId;
    std::optional<std::string> userId;
  };
  // The metadata of a report: "iOS", the region ("US" without one), the
  // sources' ids, the feedback type and the reply's response id.
  static models::IssueReportMetadata metadata(const MetadataSources& sources, std::string feedbackType,
                                              std::optional<std::string> responseId);

  struct Context {
    runtime::MainLoop* loop = nullptr;
    std::shared_ptr<backend::ZorbBackendProtocol> backend;
    AnalyticsEventLog logEvent;  // no events when empty
    // Where completed surveys are announced (the chat screen's hub); may be null.
    runtime::PassthroughSubject<models::Survey>* didSendSurveyResults = nullptr;
    std::function<MetadataSources()> metadataSources;
    // Closes the sheet.
    std::function<void()> dismiss;
  };
  struct Options {
    std::optional<models::Message> message;
    std::optional<models::Survey> survey;
    std::string title = "Feedback";
    std::string placeholder = "Please share your feedback...";
    bool showCategories = false;
    bool submitAtBottom = false;
  };

  static std::shared_ptr<ReportIssueSheetModel> make(Context context, Options options);
  ReportIssueSheetModel(Context context, Options options);

  const Options options;
  runtime::CurrentValueSubject<std::string> text{std::string()};
  runtime::CurrentValueSubject<ReportState> state{ReportState::start};
  runtime::CurrentValueSubject<std::optional<Category>> selectedCategory{std::nullopt};
  // The last submission's failure, shown under the text; cleared on submit.
  runtime::CurrentValueSubject<std::optional<std::string>> errorMessage{std::nullopt};

  // Text typed (spaces count), or a reply to report.
  bool canSubmit() const;
  // Sends the report; does nothing unless canSubmit and in `start`.
  void submit();

 private:
  // Holds the model until the submission ends, also after the sheet closed.
  static runtime::Task<void> send(std::shared_ptr<ReportIssueSheetModel> self, std::string text,
                                  models::IssueReportMetadata metadata, std::optional<Category> category);
  void logSent(const std::string& text, const std::optional<Category>& category);

  Context context_;
};

}  // namespace zorb::conversation
