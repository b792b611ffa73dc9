/*
 * Turns a user record into the app's profile value: the id is checked first, the texts are copied,
 * and both optional instants pass through the same timestamp conversion before the birth one is
 * reduced to a year.
 */
#include "api/backend/conversions/user_profile_conversion.h"

#include <ctime>

#include "app/models/date.h"
#include "prod_auth/user.pb.h"

namespace zorb::backend {

namespace {

// The Gregorian year of an instant in the device's time zone.
std::int64_t localYear(double unixSeconds) {
  // The cast cuts towards zero: -0.5 becomes 0, which lies above -0.5, so the next line steps it
  // down to -1, while 1.5 becomes 1 and stays.
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  if (static_cast<double>(t) > unixSeconds) --t;  // floor for instants before 1970
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900, so 85 gives 1985.
  return static_cast<std::int64_t>(local.tm_year) + 1900;
}

std::optional<std::string> nonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

Result<models::UserProfile> userProfileFromWire(const prod_auth::User& record,
                                                std::optional<std::string> signInMethod) {
  if (record.user_id().empty()) return Error("profile", "Could not fetch user profile");
  models::UserProfile p;
  p.userID = record.user_id();
  p.email = record.email();
  p.givenName = record.given_name();
  p.familyName = record.family_name();
  p.profileImage = nonEmpty(record.profile_image());
  p.vaneUsername = nonEmpty(record.vane_username());
  if (record.has_birth_date()) {
    const auto& birth = record.birth_date();
    p.birthYear =
        localYear(models::dateFromTimestamp(birth.seconds(), birth.nanos()).timeIntervalSince1970());
  }
  if (record.has_delete_time() && record.delete_time().seconds() > 0) {
    p.deleteTime = models::dateFromTimestamp(record.delete_time().seconds(), record.delete_time().nanos());
  }
  p.signInMethod = std::move(signInMethod);
  return p;
}

}  // namespace zorb::backend
