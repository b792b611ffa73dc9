// One issue report as the development backend's settings service received it
// (issue_report_routes.h): who sent it, its text and its metadata JSON.
//
// Plain value; any thread.
//
//   for (const ReceivedIssueReport& r : backend.receivedIssueReports()) print(r.report);
#pragma once

#include <string>

namespace zorb::devbackend {

struct ReceivedIssueReport {
  std::string user;
  std::string report;
  std::string metadata;
};

}  // namespace zorb::devbackend
