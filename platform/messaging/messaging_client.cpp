/*
 * Keeps the messaging state in memory, with one mutex guarding all of it. Every method except the
 * static push test takes that lock, and getters return copies, so callers never hold references to
 * guarded data.
 */
#include "platform/messaging/messaging_client.h"

#include <nlohmann/json.hpp>

namespace zorb::messaging {

void MessagingClient::loginUnidentifiedUser() {
  std::lock_guard lock(mutex_);
  // The two kinds of login exclude each other: this one clears the attributes, and an identified
  // login clears the flag.
  user_.reset();
  unidentified_ = true;
  ++logins_;
}

void MessagingClient::loginUser(UserAttributes attributes) {
  std::lock_guard lock(mutex_);
  user_ = std::move(attributes);
  unidentified_ = false;
  ++logins_;
}

// An unidentified login has no attributes, so its updates are ignored and not counted. Fields left
// empty keep their old value, custom attributes are merged key by key, and `userId` is never
// changed.
void MessagingClient::updateUser(const UserAttributes& attributes) {
  std::lock_guard lock(mutex_);
  if (!user_) return;
  if (attributes.name) user_->name = attributes.name;
  if (attributes.email) user_->email = attributes.email;
  for (const auto& [k, v] : attributes.customAttributes) user_->customAttributes[k] = v;
  ++updates_;
}

// Only the login ends; the API key, device token and counters stay.
void MessagingClient::logout() {
  std::lock_guard lock(mutex_);
  user_.reset();
  unidentified_ = false;
}

std::optional<UserAttributes> MessagingClient::loggedInUserAttributes() const {
  std::lock_guard lock(mutex_);
  return user_;
}

void MessagingClient::setDeviceToken(std::string token) {
  std::lock_guard lock(mutex_);
  deviceToken_ = std::move(token);
}

int MessagingClient::loginCount() const {
  std::lock_guard lock(mutex_);
  return logins_;
}

void MessagingClient::setApiKey(std::string apiKey, std::string appId) {
  std::lock_guard lock(mutex_);
  apiKey_ = std::pair(std::move(apiKey), std::move(appId));
}

std::optional<std::pair<std::string, std::string>> MessagingClient::apiKeyAndAppId() const {
  std::lock_guard lock(mutex_);
  return apiKey_;
}

bool MessagingClient::isUnidentifiedUserLoggedIn() const {
  std::lock_guard lock(mutex_);
  return unidentified_;
}

std::string MessagingClient::deviceToken() const {
  std::lock_guard lock(mutex_);
  return deviceToken_;
}

bool MessagingClient::isMessagingPushNotification(const foundation::Json& userInfo) {
  // The key's presence decides, whatever its value.
  return userInfo.is_object() && userInfo.contains("intercom_push_type");
}

void MessagingClient::handlePushNotification(const foundation::Json& userInfo) {
  if (!isMessagingPushNotification(userInfo)) return;
  std::lock_guard lock(mutex_);
  ++handledPushes_;
}

int MessagingClient::handledPushCount() const {
  std::lock_guard lock(mutex_);
  return handledPushes_;
}

int MessagingClient::updateCount() const {
  std::lock_guard lock(mutex_);
  return updates_;
}

}  // namespace zorb::messaging
