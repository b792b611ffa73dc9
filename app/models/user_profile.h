// UserProfile: the signed-in user's profile as the app holds it: built from
// the identity service's user record (by the backend), published by the user
// manager, and cached between launches as its JSON text under
// "cachedUserProfile".
//
// Plain value. JSON writes all eight coded keys in a fixed order, absent
// values as null; reading accepts any key missing or null (the id and email
// then read as ""). `signInMethod` lives in memory only. Two profiles are
// equal exactly when their text forms are equal.
//
//   auto cached = UserProfile::fromRawValue(defaults.string("cachedUserProfile"));
//   std::string name = cached ? cached->fullName() : "";
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/models/date.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

// The analytics description of the user that the profile fills.
struct ProfileUserProperties {
  std::string name;
  std::optional<std::string> vaneUsername;
  bool hasChatgpt = false;
  std::optional<std::string> email;
  std::optional<std::int64_t> birthYear;
  std::optional<std::string> signInMethod;
  bool domricWaitlisted = false;
  bool lumoraWaitlisted = false;
  friend bool operator==(const ProfileUserProperties&, const ProfileUserProperties&) = default;
};

struct UserProfile {
  std::string userID;
  std::optional<std::string> givenName;
  std::optional<std::string> familyName;
  std::optional<std::string> profileImage;
  std::optional<std::string> email;
  std::optional<std::string> vaneUsername;
  std::optional<std::int64_t> birthYear;
  std::optional<Date> deleteTime;
  std::optional<std::string> signInMethod;

  // Given and family name, trimmed, blank ones dropped, joined by a space.
  std::string fullName() const;

  // The compact JSON text; "" when writing fails.
  std::string rawValue() const;
  // None when the text is not a profile's JSON.
  static std::optional<UserProfile> fromRawValue(std::string_view text);

  // The analytics user properties; the caller supplies what the profile does
  // not hold: whether the other assistant app is installed and the two
  // waitlist settings.
  ProfileUserProperties userProperties(bool chatgptAppInstalled, bool domricWaitlisted,
                                       bool lumoraWaitlisted) const;

  static UserProfile decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const UserProfile& a, const UserProfile& b) {
    return a.rawValue() == b.rawValue();
  }
};

// The small view of the user handed to the telemetry layer.
struct ChronoUserProfile {
  std::string id;
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> username;

  static ChronoUserProfile fromProfile(const UserProfile& profile) {
    return {profile.userID, profile.email, profile.fullName(), profile.vaneUsername};
  }
  friend bool operator==(const ChronoUserProfile&, const ChronoUserProfile&) = default;
};

}  // namespace zorb::models
