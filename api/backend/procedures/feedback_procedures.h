// FeedbackProcedures: the backend's feedback procedure: the issue report a
// user sends about a reply, with the app's and the device's versions.
//
// The report sends a copy of the session headers with a fresh
// "x-orda-request-id" and runs through the tracked call; a failure comes
// back as a `CallOutcome` value.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; a started call keeps its transport alive.
//
//   co_await backend->feedback().userIssueReport("The answer stopped", metadata);
#pragma once

#include <memory>
#include <string>

#include "api/backend/call_outcome.h"
#include "api/backend/issue_report.h"
#include "app/models/issue_report_metadata.h"
#include "platform/runtime/task.h"

namespace zorb_api {
class SettingsClient;
}  // namespace zorb_api

namespace zorb::backend {

class BackendChannel;

class FeedbackProcedures {
 public:
  // `app` gives the versions the report text names.
  FeedbackProcedures(std::shared_ptr<BackendChannel> channel, ReportingApp app);

  runtime::Task<CallOutcome<Done>> userIssueReport(std::string text, models::IssueReportMetadata metadata);

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<zorb_api::SettingsClient> settings_;
  ReportingApp app_;
};

}  // namespace zorb::backend
