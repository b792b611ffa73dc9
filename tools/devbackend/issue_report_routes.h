// Issue reports of the development backend's settings service
// ("/zorb_api.Settings/UserIssueReport"), kept so tests can read what
// arrived: the report text and its metadata JSON. A report whose text holds
// "[fault:...]" fails as a chat prompt with that fault does (call_plan.h),
// and is not kept; an empty report is refused.
//
// Threading: handlers run on gRPC's threads; the log has its own lock.
//
//   auto reports = std::make_shared<IssueReportLog>();
//   addIssueReportRoutes(router, who, reports);
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/devbackend/caller.h"
#include "tools/devbackend/received_issue_report.h"

namespace zorb::devbackend {

class IssueReportLog {
 public:
  void add(ReceivedIssueReport report) {
    std::lock_guard lock(mutex_);
    reports_.push_back(std::move(report));
  }
  std::vector<ReceivedIssueReport> all() const {
    std::lock_guard lock(mutex_);
    return reports_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ReceivedIssueReport> reports_;
};

// Routes the procedure (replacing any earlier route of it).
void addIssueReportRoutes(CallRouter& router, CallerResolver who, std::shared_ptr<IssueReportLog> log);

}  // namespace zorb::devbackend
