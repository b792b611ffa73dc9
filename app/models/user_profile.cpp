#include "app/models/user_profile.h"

#include <ctime>

#include "app/models/json_records.h"
#include "app/models/text_utils.h"
#include "platform/foundation/json_coding.h"
#include "prod_auth/user.pb.h"

namespace zorb::models {

UserProfile::UserProfile() = default;
UserProfile::UserProfile(const UserProfile&) = default;
UserProfile::UserProfile(UserProfile&&) noexcept = default;
UserProfile& UserProfile::operator=(const UserProfile&) = default;
UserProfile& UserProfile::operator=(UserProfile&&) noexcept = default;
UserProfile::~UserProfile() = default;

namespace {

// The Gregorian year of an instant in the device's time zone.
std::int64_t localYear(double unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  if (static_cast<double>(t) > unixSeconds) --t;  // floor for instants before 1970
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<std::int64_t>(local.tm_year) + 1900;
}

std::optional<std::string> nonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

Result<UserProfile> UserProfile::fromAuthUser(const prod_auth::User& record,
                                              std::optional<std::string> signInMethod) {
  if (record.user_id().empty()) return Error("profile", "Could not fetch user profile");
  UserProfile p;
  p.userID = record.user_id();
  p.email = record.email();
  p.givenName = record.given_name();
  p.familyName = record.family_name();
  p.profileImage = nonEmpty(record.profile_image());
  p.vaneUsername = nonEmpty(record.vane_username());
  if (record.has_birth_date()) {
    const auto& birth = record.birth_date();
    p.birthYear = localYear(dateFromTimestamp(birth.seconds(), birth.nanos()).timeIntervalSince1970());
  }
  if (record.has_delete_time() && record.delete_time().seconds() > 0) {
    p.deleteTime = dateFromTimestamp(record.delete_time().seconds(), record.delete_time().nanos());
  }
  p.signInMethod = std::move(signInMethod);
  p.user = std::make_shared<const prod_auth::User>(record);
  return p;
}

std::string UserProfile::fullName() const {
  std::string out;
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
  p.email = d.valueOr<std::string>("email", "");
  p.vaneUsername = d.optional<std::string>("vaneUsername");
  p.birthYear = d.optional<std::int64_t>("birthYear");
  p.deleteTime = d.optional<Date>("deleteTime");
  return p;
}

void UserProfile::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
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
