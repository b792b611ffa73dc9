// A customer-messaging stand-in that records what it is told: the logged-in
// user (unidentified or identified) with their attributes, and the push token.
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
  std::optional<UserAttributes> user_;
  bool unidentified_ = false;
  std::string deviceToken_;
  int logins_ = 0;
  int updates_ = 0;
};

}  // namespace zorb::messaging
