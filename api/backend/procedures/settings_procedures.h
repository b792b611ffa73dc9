// SettingsProcedures: the backend's settings procedures: the user's
// server-side settings and the device's push token.
//
// Every operation sends a copy of the session headers with a fresh
// "x-orda-request-id" and runs through the tracked call; failures come back
// as `CallOutcome` values.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; a started call keeps its transport alive.
//
//   CallOutcome<UserSettings> settings = co_await backend->settings().getUserSettings();
#pragma once

#include <memory>
#include <string>

#include "api/backend/call_outcome.h"
#include "api/backend/user_settings.h"
#include "platform/runtime/task.h"

namespace zorb_api {
class SettingsClient;
class UserSettings;
}  // namespace zorb_api

namespace zorb::backend {

class BackendChannel;

// The settings as the app holds them, from the wire message.
UserSettings userSettingsFromWire(const zorb_api::UserSettings& settings);

class SettingsProcedures {
 public:
  explicit SettingsProcedures(std::shared_ptr<BackendChannel> channel);

  runtime::Task<CallOutcome<UserSettings>> getUserSettings();
  // Sends the three switches, each present even when false; the other
  // settings are left untouched.
  runtime::Task<CallOutcome<Done>> setUserSettings(bool excludeFromTraining, bool allowVanePersonalization,
                                                   bool enableMemory);
  runtime::Task<CallOutcome<Done>> addMobileDeviceNotificationToken(std::string token);

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<zorb_api::SettingsClient> settings_;
};

}  // namespace zorb::backend
