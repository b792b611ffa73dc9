// A customer-messaging stand-in that records what it is told: the API key and
// app id, the logged-in user (unidentified or identified) with their
// attributes, the push token, and the pushes of its own it was handed (a
// push is its own when its user info carries "intercom_push_type").
//
// Threading: any thread.
// Example:
//   MessagingClient messaging;
//   messaging.loginUser(attributes);
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/json_fwd.h"

namespace zorb::messaging {

using CustomAttribute = std::variant<std::string, bool>;

struct UserAttributes {
  std::optional<std::string> userId;
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::map<std::string, CustomAttribute> customAttributes;
  friend bool operator==(const UserAttributes&, const UserAttributes&) = default;
};

class MessagingClient {
 public:
  void setApiKey(std::string apiKey, std::string appId);
  std::optional<std::pair<std::string, std::string>> apiKeyAndAppId() const;
  bool isUnidentifiedUserLoggedIn() const;
  std::string deviceToken() const;
  // Whether a push's user info is one of the framework's own.
  static bool isMessagingPushNotification(const foundation::Json& userInfo);
  void handlePushNotification(const foundation::Json& userInfo);
  int handledPushCount() const;
  void loginUnidentifiedUser();
  void loginUser(UserAttributes attributes);
  // Merges into the logged-in user's attributes; nothing when none is logged in.
  void updateUser(const UserAttributes& attributes);
  void logout();
  // The attributes of the logged-in identified user, if any.
  std::optional<UserAttributes> loggedInUserAttributes() const;
  void setDeviceToken(std::string token);

  int loginCount() const;
  int updateCount() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::pair<std::string, std::string>> apiKey_;
  int handledPushes_ = 0;
  std::optional<UserAttributes> user_;
  bool unidentified_ = false;
  std::string deviceToken_;
  int logins_ = 0;
  int updates_ = 0;
};

}  // namespace zorb::messaging
