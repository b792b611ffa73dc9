// UserNotificationCenter: the system's notification centre as the app sees
// it: the authorisation request (with its options) that shows the system's
// permission dialog, the authorisation status of the notification
// settings, and the registration for remote notifications, which hands the
// app a device token.
//
// Headless, the dialog is scripted: the next request is answered as
// `scriptAnswer` says (granted, denied, or a failure of the request), and
// each request is recorded. A granted or denied answer sets the settings'
// status (authorized or denied); a failure leaves it. A registration is
// recorded and answers with a development token through `onDeviceToken`.
//
// The status is the device's record of the app, kept across launches: with
// a settings file, the centre starts from the status stored there and
// stores each new one (a missing or unreadable file is "not determined").
//
// Threading: any thread; the record is guarded by a lock. Completions of
// the request run on the executor given at construction (the background
// pool in the app).
//
//   UserNotificationCenter center(pool);
//   center.scriptAnswer(UserNotificationCenter::Answer::granted);
//   bool granted = (co_await center.requestAuthorization({.alert = true})).value();
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::usernotifications {

enum class AuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

struct AuthorizationOptions {
  bool alert = false;
  bool sound = false;
  bool badge = false;
  bool operator==(const AuthorizationOptions&) const = default;
};

class UserNotificationCenter {
 public:
  enum class Answer { granted, denied, failure };

  explicit UserNotificationCenter(runtime::Executor& executor, std::filesystem::path settingsFile = {});

  // The answer of the next requests (granted until told otherwise).
  void scriptAnswer(Answer answer);
  // Shows the permission dialog: whether permission was granted, or the
  // request's error. Ends on the executor.
  runtime::Task<Result<bool>> requestAuthorization(AuthorizationOptions options);
  // The authorisation status of the current notification settings.
  AuthorizationStatus authorizationStatus() const;
  void setAuthorizationStatus(AuthorizationStatus status);

  // Registers for remote notifications; the token reaches `onDeviceToken`.
  void registerForRemoteNotifications();
  std::function<void(const std::string& token)> onDeviceToken;

  std::vector<AuthorizationOptions> requests() const;
  int registrations() const;

 private:
  // Sets and stores the status; the lock is held.
  void storeStatus(AuthorizationStatus status);

  runtime::Executor& executor_;
  std::filesystem::path settingsFile_;
  mutable std::mutex mutex_;
  Answer answer_ = Answer::granted;
  AuthorizationStatus status_ = AuthorizationStatus::notDetermined;
  std::vector<AuthorizationOptions> requests_;
  int registrations_ = 0;
};

// The settings' name of a status, as the app reports it ("Not Determined",
// "Denied", "Authorized", "Provisional", "Ephemeral"), "Unknown" for none.
std::string authorizationStatusName(std::optional<AuthorizationStatus> status);

}  // namespace zorb::usernotifications
