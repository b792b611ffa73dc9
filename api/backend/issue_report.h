// The issue report a user sends about a reply: the request that carries the
// report text (laid out like a feedback mail, with the app's version and the
// device's system version), the metadata as JSON and the category.
//
// Pure function; any thread.
//
//   auto request = issueReportRequest("The answer stopped", metadata,
//                                     {.shortVersion = "1.4", .buildVersion = "210", .systemVersion = "17.5"});
#pragma once

#include <optional>
#include <string>

#include "app/models/issue_report_metadata.h"

namespace zorb_api {
class UserIssueReportRequest;
}  // namespace zorb_api

namespace zorb::backend {

struct ReportingApp {
  std::optional<std::string> shortVersion;
  std::optional<std::string> buildVersion;
  std::string systemVersion;
};

// The report text, in order: "FeedbackType: <type>", the user's text, an
// empty line, "Sent from: ", "Zorb iOS v<short> (<build>)" and
// "iOS <system version>". The metadata JSON (empty when it cannot be written)
// goes in reportWithDumpJSONString; the category on the wire is always
// general feedback: the chosen one travels in the text and the JSON.
zorb_api::UserIssueReportRequest issueReportRequest(const std::string& text,
                                                    const models::IssueReportMetadata& metadata,
                                                    const ReportingApp& app);

}  // namespace zorb::backend
