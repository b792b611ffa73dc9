// CompanionSessionMessage: one line of a companion voice session's
// transcript, as the app hands it to the backend when the session ends.
//
// Plain value; any thread.
//
//   CompanionSessionMessage said{.role = CompanionSessionMessage::Role::user, .content = "hi",
//                                .timestampSeconds = 1700000000};
#pragma once

#include <cstdint>
#include <string>

namespace zorb::models {

struct CompanionSessionMessage {
  enum class Role { user, companion };

  Role role = Role::user;
  std::string content;
  // Whole seconds since 1970.
  std::int64_t timestampSeconds = 0;

  friend bool operator==(const CompanionSessionMessage&, const CompanionSessionMessage&) = default;
};

}  // namespace zorb::models
