// Settings and device-token procedures.
#include "api/backend/procedures/settings_procedures.h"

#include "api/backend/backend_channel.h"
#include "api/backend/procedures/call_conversion.h"
#include "api/schema/message_json.h"
#include "google/protobuf/empty.pb.h"
#include "zorb_api/settings.pb.h"
#include "zorb_api/settings_service.zorb.h"

namespace zorb::backend {

// Reads and writes the user's server-side settings and registers the device's push token, each
// through a tracked call on one shared settings client. Replies with settings pass through this
// conversion, which copies only the fields the message really carries, so an absent one keeps the
// default of `UserSettings` and is not mistaken for a sent false.
UserSettings userSettingsFromWire(const zorb_api::UserSettings& s) {
  UserSettings out;
  if (s.has_exclude_from_training()) out.excludeFromTraining = s.exclude_from_training();
  if (s.has_preferences()) {
    // Preferences are kept as JSON text. If they cannot be written as JSON the field stays at its
    // default and the other settings are still returned.
    if (auto json = api::toJson(s.preferences()); json.ok()) out.preferencesJson = *json;
  }
  if (s.has_allow_vane_personalization()) out.allowVanePersonalization = s.allow_vane_personalization();
  if (s.has_enable_memory()) out.enableMemory = s.enable_memory();
  if (s.has_allow_share_indexing()) out.allowShareIndexing = s.allow_share_indexing();
  return out;
}

// The parameter has been moved from by the time the client is made, so the client is built from
// `channel_`. This relies on `channel_` being declared before `settings_` in the class.
SettingsProcedures::SettingsProcedures(std::shared_ptr<BackendChannel> channel)
    : channel_(std::move(channel)),
      settings_(std::make_shared<zorb_api::SettingsClient>(channel_->protocolClient())) {}

runtime::Task<CallOutcome<UserSettings>> SettingsProcedures::getUserSettings() {
  auto settings = settings_;
  return channel_->tracked<UserSettings>("get_user_settings", [settings](const rpc::Headers& h) {
    return convertCall<UserSettings>(settings->getUserSettings(google::protobuf::Empty(), h),
                                     [](const zorb_api::UserSettings& s) { return ok(userSettingsFromWire(s)); });
  });
}

runtime::Task<CallOutcome<Done>> SettingsProcedures::setUserSettings(bool excludeFromTraining, bool allowVanePersonalization,
                                                              bool enableMemory) {
  auto settings = settings_;
  return channel_->tracked<Done>("set_user_settings", [=](const rpc::Headers& h) {
    zorb_api::SetUserSettingsRequest request;
    request.set_exclude_from_training(excludeFromTraining);
    request.set_allow_vane_personalization(allowVanePersonalization);
    request.set_enable_memory(enableMemory);
    // The reply carries settings, but they are dropped; a caller that needs the stored values
    // calls `getUserSettings` afterwards.
    return convertCall<Done>(settings->setUserSettings(request, h),
                             [](const zorb_api::UserSettings&) { return ok(Done{}); });
  });
}

// The token is sent as given, with no check for an empty one and no memory of earlier calls, so
// repeating a call sends the same token again.
runtime::Task<CallOutcome<Done>> SettingsProcedures::addMobileDeviceNotificationToken(std::string token) {
  auto settings = settings_;
  return channel_->tracked<Done>("add_mobile_device_notification_token", [settings, token](const rpc::Headers& h) {
    zorb_api::AddMobileDeviceNotificationTokenRequest request;
    request.set_token(token);
    request.set_device_type(zorb_api::AddMobileDeviceNotificationTokenRequest::IOS);
    return convertCall<Done>(settings->addMobileDeviceNotificationToken(request, h),
                             [](const google::protobuf::Empty&) { return ok(Done{}); });
  });
}

}  // namespace zorb::backend
