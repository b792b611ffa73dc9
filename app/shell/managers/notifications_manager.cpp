#include "app/shell/managers/notifications_manager.h"

#include "app/models/companion_models.h"
#include "app/models/notification_payload.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::shell {

namespace {

using telemetry::LogLevel;

}  // namespace

NotificationsManager::NotificationsManager(NotificationsDependencies dependencies) : deps_(std::move(dependencies)) {
  refreshAuthorizationStatus();
}

void NotificationsManager::log(std::string_view line, LogLevel level) const {
  if (deps_.log) deps_.log(line, level);
}

void NotificationsManager::event(const std::string& name) const { event(name, foundation::Json::object()); }

void NotificationsManager::event(const std::string& name, const foundation::Json& properties) const {
  if (deps_.event) deps_.event(name, properties);
}

void NotificationsManager::refreshAuthorizationStatus() {
  ZORB_ASSERT_UI_THREAD();
  if (deps_.center) status.send(deps_.center->authorizationStatus());
}

bool NotificationsManager::shouldRequestPermission(bool ignoreStoredRefusal) const {
  ZORB_ASSERT_UI_THREAD();
  if (!deps_.center) return false;
  if (deps_.center->authorizationStatus() != usernotifications::AuthorizationStatus::notDetermined) return false;
  return ignoreStoredRefusal || !deps_.store->contains(kNotificationsDisallowDateKey);
}

std::optional<std::string> NotificationsManager::token() const {
  ZORB_ASSERT_UI_THREAD();
  return deps_.store->string(kNotificationsTokenKey);
}

std::string NotificationsManager::hexString(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

void NotificationsManager::didRegisterDeviceToken(std::span<const std::uint8_t> bytes) {
  ZORB_ASSERT_UI_THREAD();
  const std::string text = hexString(bytes);
  deps_.store->set(kNotificationsTokenKey, text);
  event("notifications_token_registered");
  // The token itself stays out of the log.
  log("Registered for push notifications");
  syncStoredToken();
  if (deps_.messaging) deps_.messaging->setDeviceToken(text);
}

void NotificationsManager::didFailToRegister(const std::string& error) {
  ZORB_ASSERT_UI_THREAD();
  event("notifications_token_fail_to_register", {{"error", error}});
  log("Failed to register for push notifications: " + error, LogLevel::error);
}

void NotificationsManager::syncStoredToken() {
  ZORB_ASSERT_UI_THREAD();
  auto stored = token();
  if (!stored || stored->empty()) return;
  auto credentials = deps_.credentials ? deps_.credentials() : std::nullopt;
  if (!credentials || !credentials->isAuthed()) return;
  auto backend = deps_.backend ? deps_.backend() : nullptr;
  if (!backend || !deps_.loop) return;
  std::weak_ptr<NotificationsManager> weak = weak_from_this();
  runtime::spawnDetached(*deps_.loop, [](std::weak_ptr<NotificationsManager> weak,
                                         std::shared_ptr<backend::ZorbBackendProtocol> backend,
                                         std::string token) -> runtime::Task<void> {
    auto sent = co_await backend->settings().addMobileDeviceNotificationToken(token);
    auto self = weak.lock();
    if (!self) co_return;
    if (sent) {
      self->event("notifications_token_synced");
      self->log("Synced push notifications token");
    } else {
      const std::string error = backend::readableDescription(sent.error());
      self->event("notifications_token_sync_failed", {{"error", error}});
      self->log("Failed to sync notifications token: " + error, LogLevel::error);
    }
  }(weak, backend, *stored));
}

void NotificationsManager::didReceiveNotificationResponse(const foundation::Json& userInfo) {
  ZORB_ASSERT_UI_THREAD();
  if (deps_.messaging && messaging::MessagingClient::isMessagingPushNotification(userInfo)) {
    deps_.messaging->handlePushNotification(userInfo);
  }
  handleNotificationPayload(userInfo);
}

void NotificationsManager::handleNotificationPayload(const foundation::Json& userInfo) {
  ZORB_ASSERT_UI_THREAD();
  auto payload = models::NotificationPayload::fromUserInfo(userInfo);
  if (!payload) return;
  if (auto link = payload->link(); link && foundation::Url::parse(*link)) {
    if (deps_.links) deps_.links->handleURL(*link, false);
    return;
  }
  auto followupValue = userInfo.find("companionFollowup");
  if (followupValue == userInfo.end() || !followupValue->is_object()) return;
  auto followup = models::CompanionFollowup::fromDictionary(*followupValue);
  if (!followup) return;
  event("companion_followup_opened", {{"avatar_id", followup->companionId}});
  if (deps_.viewModel) deps_.viewModel->authenticateAndOpenCompanionFollowup.send(*followup);
}

}  // namespace zorb::shell
