// The issue report a user sends about a reply.
#include "api/backend/procedures/feedback_procedures.h"

#include "api/backend/backend_channel.h"
#include "api/backend/procedures/call_conversion.h"
#include "google/protobuf/empty.pb.h"
#include "zorb_api/settings.pb.h"
#include "zorb_api/settings_service.zorb.h"

namespace zorb::backend {

// Builds the report without sending it, so its text depends on the three arguments alone.
zorb_api::UserIssueReportRequest issueReportRequest(const std::string& text,
                                                    const models::IssueReportMetadata& metadata,
                                                    const ReportingApp& app) {
  // A short version of 1.2 and a build of 34 give "v1.2 (34)". A missing part becomes empty text,
  // so with neither the result is "v ()".
  const std::string version =
      "v" + app.shortVersion.value_or(std::string()) + " (" + app.buildVersion.value_or(std::string()) + ")";
  const std::string system = "iOS " + app.systemVersion;
  zorb_api::UserIssueReportRequest request;
  // The feedback type takes the first line, the user's text follows, and the two version lines
  // close the report after a blank line.
  request.set_report("FeedbackType: " + metadata.feedbackType + "\n" + text + "\n\nSent from: \nZorb iOS " + version +
                     "\n" + system);
  // If the metadata yields no JSON, an empty string is sent and the report still goes out.
  request.set_reportwithdumpjsonstring(metadata.jsonString().value_or(std::string()));
  request.set_feedback_type(zorb_api::general_feedback);
  return request;
}

FeedbackProcedures::FeedbackProcedures(std::shared_ptr<BackendChannel> channel, ReportingApp app)
    : channel_(std::move(channel)),
      settings_(std::make_shared<zorb_api::SettingsClient>(channel_->protocolClient())),
      app_(std::move(app)) {}

runtime::Task<CallOutcome<Done>> FeedbackProcedures::userIssueReport(std::string text, models::IssueReportMetadata metadata) {
  auto client = settings_;
  // Copied so that the lambda owns the versions and does not read app_ through this.
  const ReportingApp app = app_;
  return channel_->tracked<Done>("user_issue_report", [client, text, metadata, app](const rpc::Headers& h) {
    return convertCall<Done>(client->userIssueReport(issueReportRequest(text, metadata, app), h),
                             [](const google::protobuf::Empty&) { return ok(Done{}); });
  });
}

}  // namespace zorb::backend
