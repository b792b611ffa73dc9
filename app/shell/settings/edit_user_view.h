// EditUserView: the "Edit profile" settings page: the first and last name
// and the birth year of the signed-in user. Save checks the names, sends
// changed names through the edit-user call and a chosen birth year through
// the set-birth-date call, then reloads the profile and closes; a failure
// keeps the page open with an alert. A birth year is sent only when the
// user picked one that differs from the profile's.
//
// Declarative node; built and run on the main loop; the save runs as a
// task on `loop`.
//
//   Node page = EditUserView(services, profile);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/backend/zorb_backend_protocol.h"
#include "app/models/user_profile.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

struct EditUserServices {
  runtime::MainLoop* loop = nullptr;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  // Reloads the app-wide profile (not awaited).
  std::function<void()> refreshUserProfile;
  // The current Gregorian year: the wheel's last row.
  int currentYear = 2025;
};

// The page's entries and the rules of saving them.
struct EditUserForm {
  std::optional<models::UserProfile> profile;
  std::string givenName;
  std::string familyName;
  // None until the profile has one or the user picks one.
  std::optional<int> birthYear;

  static EditUserForm from(std::optional<models::UserProfile> profile);
  bool namesChanged() const;
  bool birthYearChanged() const;
  bool hasChanges() const { return !profile || namesChanged() || birthYearChanged(); }
  // An empty name passes only where the profile holds exactly the empty text.
  bool validateNames() const;
};

// Spaces and tabs trimmed from both ends; line breaks stay.
std::string trimmedName(const std::string& name);

ui::Node EditUserView(std::shared_ptr<const EditUserServices> services, std::optional<models::UserProfile> profile);

}  // namespace zorb::shell::settings
