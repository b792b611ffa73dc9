#include "app/session/screens/app_shell_hooks.h"

#include <chrono>
#include <ctime>

#include "platform/foundation/user_defaults.h"

namespace zorb::session::screens {

NotificationsManager::NotificationsManager(usernotifications::UserNotificationCenter& center,
                                           foundation::UserDefaults* defaults)
    : center_(center), defaults_(defaults) {
  center_.onDeviceToken = [this](const std::string& token) { deviceToken_ = token; };
}

void NotificationsManager::refreshStatus() { status.send(center_.authorizationStatus()); }

std::optional<double> NotificationsManager::disallowTimeStamp() const {
  if (!defaults_ || !defaults_->contains(kDisallowDateKey)) return std::nullopt;
  return defaults_->doubleValue(kDisallowDateKey);
}

void NotificationsManager::setDisallowTimeStamp(std::optional<double> seconds) {
  if (!defaults_) return;
  if (seconds) {
    defaults_->set(kDisallowDateKey, *seconds);
  } else {
    defaults_->remove(kDisallowDateKey);
  }
}

int systemCurrentYear() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  return parts.tm_year + 1900;
}

}  // namespace zorb::session::screens
