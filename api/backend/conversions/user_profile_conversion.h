// The signed-in user's profile, from the identity service's user record (the
// answer of the get-user call) to the app's value.
//
// Pure function but for the device time zone, which gives the birth year;
// any thread.
//
//   Result<models::UserProfile> profile = userProfileFromWire(record, "google");
#pragma once

#include <optional>
#include <string>

#include "app/models/user_profile.h"
#include "platform/runtime/result.h"

namespace prod_auth {
class User;
}  // namespace prod_auth

namespace zorb::backend {

// Fails with "Could not fetch user profile" when the record has no id. The
// id, email and names are copied as they are (empty stays empty); an empty
// picture or handle is absent; the birth year is the Gregorian year of the
// birth date in the device's time zone; the deletion time only when its
// seconds are above 0. `signInMethod` is that of the current signed-in
// credentials, if any.
Result<models::UserProfile> userProfileFromWire(const prod_auth::User& record, std::optional<std::string> signInMethod);

}  // namespace zorb::backend
