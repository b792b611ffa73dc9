#include "platform/usernotifications/user_notification_center.h"

#include <fstream>

namespace zorb::usernotifications {

namespace {

constexpr AuthorizationStatus kStatuses[] = {AuthorizationStatus::notDetermined, AuthorizationStatus::denied,
                                             AuthorizationStatus::authorized, AuthorizationStatus::provisional,
                                             AuthorizationStatus::ephemeral};

}  // namespace

UserNotificationCenter::UserNotificationCenter(runtime::Executor& executor, std::filesystem::path settingsFile)
    : executor_(executor), settingsFile_(std::move(settingsFile)) {
  if (settingsFile_.empty()) return;
  std::ifstream in(settingsFile_);
  std::string stored;
  if (!std::getline(in, stored)) return;
  for (AuthorizationStatus status : kStatuses) {
    if (authorizationStatusName(status) == stored) status_ = status;
  }
}

void UserNotificationCenter::storeStatus(AuthorizationStatus status) {
  status_ = status;
  if (settingsFile_.empty()) return;
  // Written beside and renamed over, so a crash never leaves half a record.
  std::error_code ec;
  std::filesystem::create_directories(settingsFile_.parent_path(), ec);
  std::filesystem::path partial = settingsFile_;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::trunc);
    out << authorizationStatusName(status) << "\n";
    if (!out.flush()) return;
  }
  std::filesystem::rename(partial, settingsFile_, ec);
}

void UserNotificationCenter::scriptAnswer(Answer answer) {
  std::lock_guard lock(mutex_);
  answer_ = answer;
}

runtime::Task<Result<bool>> UserNotificationCenter::requestAuthorization(AuthorizationOptions options) {
  // The dialog's answer is worked out on the executor, as the system answers
  // off the caller's thread; the task resumes on its own executor after.
  co_return co_await runtime::runOn(executor_, [this, options]() -> Result<bool> {
    std::lock_guard lock(mutex_);
    requests_.push_back(options);
    switch (answer_) {
      case Answer::granted:
        storeStatus(AuthorizationStatus::authorized);
        return true;
      case Answer::denied:
        storeStatus(AuthorizationStatus::denied);
        return false;
      case Answer::failure:
        break;
    }
    return Error("usernotifications", "The notification authorization request failed", 1);
  });
}

AuthorizationStatus UserNotificationCenter::authorizationStatus() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void UserNotificationCenter::setAuthorizationStatus(AuthorizationStatus status) {
  std::lock_guard lock(mutex_);
  storeStatus(status);
}

void UserNotificationCenter::registerForRemoteNotifications() {
  int n = 0;
  {
    std::lock_guard lock(mutex_);
    n = ++registrations_;
  }
  if (onDeviceToken) onDeviceToken("development-device-token-" + std::to_string(n));
}

std::vector<AuthorizationOptions> UserNotificationCenter::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int UserNotificationCenter::registrations() const {
  std::lock_guard lock(mutex_);
  return registrations_;
}

std::string authorizationStatusName(std::optional<AuthorizationStatus> status) {
  if (!status) return "Unknown";
  switch (*status) {
    case AuthorizationStatus::notDetermined: return "Not Determined";
    case AuthorizationStatus::denied: return "Denied";
    case AuthorizationStatus::authorized: return "Authorized";
    case AuthorizationStatus::provisional: return "Provisional";
    case AuthorizationStatus::ephemeral: return "Ephemeral";
  }
  return "Unknown";
}

}  // namespace zorb::usernotifications
