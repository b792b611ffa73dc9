// What the sign-in screens need of the app shell (the app-wide view model,
// the user manager and the notifications manager), until the app shell
// itself provides these: the app program and the tests fill them in, and
// the app shell's managers will take their place.
//
// NotificationsManager: the permission status of the notification
// settings, the time of the user's last refusal (kept in the user's
// settings under "notificationsManagerDisallowDate"), the flag other
// screens read while the permission alert is up, and the device token of
// the registration for remote notifications.
//
// OnboardingContext: what the sign-in and recovery screens read: the
// session model, the notifications manager, the feature-flag service's
// dynamic configs and update signal, the user manager's stored anonymous
// birth year and current profile, the scene's activation signal, the main
// screen's fresh-conversation hook, and the sites the screens link to. It
// is observable: the app calls `changed()` when the app-wide view model's
// car-account link or the user's profile changes, which redraws the
// screens.
//
// Both live on the main loop.
//
//   auto context = std::make_shared<OnboardingContext>();
//   context->model = model;
//   context->notifications = std::make_shared<NotificationsManager>(center, defaults.get());
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/models/user_profile.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/state.h"
#include "platform/usernotifications/user_notification_center.h"

namespace zorb::foundation {
class UserDefaults;
}

namespace zorb::session {
class ZorbModel;
}

namespace zorb::session::screens {

inline constexpr const char* kDisallowDateKey = "notificationsManagerDisallowDate";

class NotificationsManager {
 public:
  // `defaults` may be null (nothing is remembered); both outlive the manager.
  NotificationsManager(usernotifications::UserNotificationCenter& center, foundation::UserDefaults* defaults);

  usernotifications::UserNotificationCenter& notificationCenter() { return center_; }
  runtime::CurrentValueSubject<std::optional<usernotifications::AuthorizationStatus>> status{std::nullopt};
  // Reads the status of the current notification settings into `status`.
  void refreshStatus();

  // Seconds since 1970 of the last refusal; absent when none is stored.
  std::optional<double> disallowTimeStamp() const;
  void setDisallowTimeStamp(std::optional<double> seconds);

  bool isAlertPresented = false;
  // The token of the last registration for remote notifications.
  const std::optional<std::string>& deviceToken() const { return deviceToken_; }

 private:
  usernotifications::UserNotificationCenter& center_;
  foundation::UserDefaults* defaults_;
  std::optional<std::string> deviceToken_;
};

struct OnboardingContext : ui::ObservableObject {
  std::shared_ptr<ZorbModel> model;
  std::shared_ptr<NotificationsManager> notifications;
  // The dynamic config of that name; a null value when the service has none.
  std::function<foundation::Json(const std::string& name)> dynamicConfig;
  // Sends once per update of the remote feature flags; no current value.
  runtime::PassthroughSubject<std::monostate> featureFlagUpdates;
  // The user manager's anonymous birth year: absent while the user manager
  // does not exist; a present empty value when it stores none.
  std::function<std::optional<std::optional<int>>()> anonUserBirthYear;
  // The current Gregorian calendar year (the system's by default).
  std::function<int()> currentYear;
  // The origin of the maker's website ("https://zorb.example").
  std::string websiteHost = "https://zorb.example";

  // The user manager's current profile; absent while there is no user
  // manager.
  std::function<std::optional<models::UserProfile>()> currentProfile;
  // Sends on the main loop each time the user manager publishes a profile,
  // so that the steps that show it read it again.
  runtime::PassthroughSubject<std::monostate> profileUpdates;
  // Sends each time the app becomes active again.
  runtime::PassthroughSubject<std::monostate> sceneDidBecomeActive;
  // The main screen's reset after a recovery: closes the sidebars, starts a
  // new conversation and reloads the conversation list. Absent while the
  // main screen does not exist.
  std::function<void()> startNewConversation;
  // The accounts site ("Verify" of an unconfirmed address opens it) and the
  // account-management site the security-key message points to.
  std::string accountsHost = "https://accounts.zorb.example";
  std::string accountManagementSite = "https://accounts.zorb.example/account";
  // The service's web domain sent with second-factor verification.
  std::string mfaDomain = "zorb.example";

  void changed() { objectWillChange(); }
};

// The system's current Gregorian calendar year, in UTC.
int systemCurrentYear();

}  // namespace zorb::session::screens
