// NotificationsManager: the app's side of remote notifications: the
// authorisation status, the time the user refused the app's own permission
// request ("notificationsManagerDisallowDate"), the device token
// ("notificationsManagerToken", stored and sent to the backend once the user
// is signed in), the presentation of notifications in the foreground, and
// what a tapped notification opens (its body's link through the link
// router, else a companion follow-up).
//
// The device token never reaches the log or analytics.
//
// Lives on the main loop; the token sync runs as a task there.
//
//   NotificationsManager notifications(dependencies);
//   notifications.handleNotificationPayload(userInfo);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "api/backend/zorb_backend_protocol.h"
#include "app/session/credentials.h"
#include "app/shell/managers/deeplink_manager.h"
#include "app/shell/view_model.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/user_defaults.h"
#include "platform/messaging/messaging_client.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/usernotifications/user_notification_center.h"

namespace zorb::shell {

inline constexpr std::string_view kNotificationsTokenKey = "notificationsManagerToken";
inline constexpr std::string_view kNotificationsDisallowDateKey = "notificationsManagerDisallowDate";

struct NotificationsDependencies {
  runtime::MainLoop* loop = nullptr;
  foundation::UserDefaults* store = nullptr;
  usernotifications::UserNotificationCenter* center = nullptr;
  messaging::MessagingClient* messaging = nullptr;
  DeeplinkManager* links = nullptr;
  ViewModel* viewModel = nullptr;
  std::function<std::optional<session::Credentials>()> credentials;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
};

// How a notification in the foreground is shown.
struct PresentationOptions {
  bool alert = false;
  bool sound = false;
  bool badge = false;
  friend bool operator==(const PresentationOptions&, const PresentationOptions&) = default;
};

class NotificationsManager : public std::enable_shared_from_this<NotificationsManager> {
 public:
  explicit NotificationsManager(NotificationsDependencies dependencies);

  runtime::CurrentValueSubject<std::optional<usernotifications::AuthorizationStatus>> status{std::nullopt};
  bool isAlertPresented = false;

  void refreshAuthorizationStatus();
  bool shouldRequestPermission(bool ignoreStoredRefusal) const;
  std::optional<std::string> token() const;

  // Each byte as two lowercase hexadecimal digits.
  static std::string hexString(std::span<const std::uint8_t> bytes);
  void didRegisterDeviceToken(std::span<const std::uint8_t> bytes);
  void didFailToRegister(const std::string& error);
  // Sends the stored token when there is one and the user is signed in.
  void syncStoredToken();
  PresentationOptions willPresentNotification() const { return {true, true, true}; }
  // A tapped notification: the messaging framework's own pushes go to it,
  // and every payload is then handled.
  void didReceiveNotificationResponse(const foundation::Json& userInfo);
  void handleNotificationPayload(const foundation::Json& userInfo);

 private:
  void log(std::string_view line, telemetry::LogLevel level = telemetry::LogLevel::info) const;
  // An event without properties (an empty object).
  void event(const std::string& name) const;
  void event(const std::string& name, const foundation::Json& properties) const;

  NotificationsDependencies deps_;
};

}  // namespace zorb::shell
