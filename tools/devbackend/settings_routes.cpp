#include "tools/devbackend/settings_routes.h"

#include <google/protobuf/empty.pb.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "zorb_api/settings.pb.h"

namespace zorb::devbackend {

using google::protobuf::Empty;
using grpc::StatusCode;

namespace {

struct SettingsStore {
  std::mutex mutex;
  std::map<std::string, zorb_api::UserSettings> settings;
  std::map<std::string, std::vector<std::string>> tokens;
  std::vector<zorb_api::UserIssueReportRequest> reports;
};

}  // namespace

void addSettingsRoutes(CallRouter& router, CallerResolver who) {
  auto store = std::make_shared<SettingsStore>();
  const std::string settings = "/zorb_api.Settings/";

  router.route<Empty>(settings + "GetUserSettings", forCaller<Empty>(who, [store](const Empty&, const std::string& user) {
                        std::lock_guard lock(store->mutex);
                        return CallPlan::reply(store->settings[user]);
                      }));
  router.route<zorb_api::SetUserSettingsRequest>(
      settings + "SetUserSettings",
      forCaller<zorb_api::SetUserSettingsRequest>(who, [store](const zorb_api::SetUserSettingsRequest& req,
                                                               const std::string& user) {
        std::lock_guard lock(store->mutex);
        zorb_api::UserSettings& s = store->settings[user];
        // Only the fields present in the request change.
        if (req.has_exclude_from_training()) s.set_exclude_from_training(req.exclude_from_training());
        if (req.has_preferences()) *s.mutable_preferences() = req.preferences();
        if (req.has_allow_vane_personalization()) s.set_allow_vane_personalization(req.allow_vane_personalization());
        if (req.has_enable_memory()) s.set_enable_memory(req.enable_memory());
        if (req.has_allow_share_indexing()) s.set_allow_share_indexing(req.allow_share_indexing());
        return CallPlan::reply(s);
      }));
  router.route<zorb_api::AddMobileDeviceNotificationTokenRequest>(
      settings + "AddMobileDeviceNotificationToken",
      forCaller<zorb_api::AddMobileDeviceNotificationTokenRequest>(
          who, [store](const zorb_api::AddMobileDeviceNotificationTokenRequest& req, const std::string& user) {
            if (req.token().empty()) return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "token is empty");
            const int type = req.device_type();
            if (type != zorb_api::AddMobileDeviceNotificationTokenRequest::IOS &&
                type != zorb_api::AddMobileDeviceNotificationTokenRequest::ANDROID) {
              return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "unknown device type");
            }
            std::lock_guard lock(store->mutex);
            store->tokens[user].push_back(req.token());
            return CallPlan::reply(Empty());
          }));
  router.route<zorb_api::UserIssueReportRequest>(
      settings + "UserIssueReport",
      forCaller<zorb_api::UserIssueReportRequest>(who, [store](const zorb_api::UserIssueReportRequest& req,
                                                               const std::string&) {
        if (req.report().empty()) return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "report is empty");
        std::lock_guard lock(store->mutex);
        store->reports.push_back(req);
        return CallPlan::reply(Empty());
      }));
}

}  // namespace zorb::devbackend
