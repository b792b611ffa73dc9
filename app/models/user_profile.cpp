/*
 * Builds the user's display name, the cached JSON text and the analytics properties from one
 * profile. The text form matters beyond caching: profile equality compares rawValue(), so whatever
 * encode() writes is what counts as a difference.
 */
#include "app/models/user_profile.h"

#include "app/models/json_records.h"
#include "app/models/text_utils.h"
#include "platform/foundation/json_coding.h"

namespace zorb::models {

std::string UserProfile::fullName() const {
  std::string out;
  // Pointers let the loop visit both optionals without copying them, given name first. " Ada "
  // with a blank family name gives "Ada", with no trailing space.
  for (const auto* part : {&givenName, &familyName}) {
    if (!*part) continue;
    std::string trimmed = trimmedWhitespaceAndNewlines(**part);
    if (trimmed.empty()) continue;
    if (!out.empty()) out += " ";
    out += trimmed;
  }
  return out;
}

std::string UserProfile::rawValue() const { return rawTextOf(*this); }

std::optional<UserProfile> UserProfile::fromRawValue(std::string_view text) {
  return recordFromRawValue<UserProfile>(text);
}

ProfileUserProperties UserProfile::userProperties(bool chatgptAppInstalled, bool domricWaitlisted,
                                                  bool lumoraWaitlisted) const {
  // Aggregate initialisation goes by position, so this order must follow the struct's. Swapping
  // the two waitlist flags would still compile.
  return ProfileUserProperties{fullName(), vaneUsername,     chatgptAppInstalled, email,
                               birthYear,  signInMethod,     domricWaitlisted,    lumoraWaitlisted};
}

UserProfile UserProfile::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  UserProfile p;
  p.userID = d.valueOr<std::string>("userID", "");
  p.familyName = d.optional<std::string>("familyName");
  p.givenName = d.optional<std::string>("givenName");
  p.profileImage = d.optional<std::string>("profileImage");
  // A missing email becomes a present but empty string, unlike the other optional fields, which
  // stay none.
  p.email = d.valueOr<std::string>("email", "");
  p.vaneUsername = d.optional<std::string>("vaneUsername");
  p.birthYear = d.optional<std::int64_t>("birthYear");
  p.deleteTime = d.optional<Date>("deleteTime");
  return p;
}

void UserProfile::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  // A field not written here, such as signInMethod, is ignored by equality and lost through the
  // cache.
  e.set("userID", userID);
  e.setOrNull("familyName", familyName);
  e.setOrNull("givenName", givenName);
  e.setOrNull("profileImage", profileImage);
  e.setOrNull("email", email);
  e.setOrNull("vaneUsername", vaneUsername);
  e.setOrNull("birthYear", birthYear);
  e.setOrNull("deleteTime", deleteTime);
}

}  // namespace zorb::models
