#include "tools/devbackend/issue_report_routes.h"

#include <google/protobuf/empty.pb.h>

#include "zorb_api/settings.pb.h"

namespace zorb::devbackend {

void addIssueReportRoutes(CallRouter& router, CallerResolver who, std::shared_ptr<IssueReportLog> log) {
  router.route<zorb_api::UserIssueReportRequest>(
      "/zorb_api.Settings/UserIssueReport",
      forCaller<zorb_api::UserIssueReportRequest>(
          who, [log](const zorb_api::UserIssueReportRequest& req, const std::string& user) {
            if (req.report().empty()) return CallPlan::failure(grpc::StatusCode::INVALID_ARGUMENT, "report is empty");
            if (auto text = faultTextInPrompt(req.report())) {
              if (auto fault = parseFault(*text)) {
                if (fault->kind == Fault::Kind::status || fault->kind == Fault::Kind::trailersOnly) {
                  return CallPlan::failure(fault->code, fault->message);
                }
                CallPlan plan = CallPlan::reply(google::protobuf::Empty());
                fault->after = 0;
                plan.fault = fault;
                return plan;
              }
            }
            log->add({user, req.report(), req.reportwithdumpjsonstring()});
            return CallPlan::reply(google::protobuf::Empty());
          }));
}

}  // namespace zorb::devbackend
