// VaneUser: one social-network user as the users card lists it, with the
// links to the user's profile.
//
// Plain value; any thread.
//
//   std::optional<std::string> web = user.profileURL("https://vane.example");
#pragma once

#include <optional>
#include <string>

#include "app/models/hasher.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct VaneUser {
  enum class VerifiedType { blue, grey, business };
  struct Affiliation {
    std::optional<std::string> description;
    std::optional<std::string> badgeUrl;
    friend bool operator==(const Affiliation&, const Affiliation&) = default;
    static Affiliation decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
  };
  std::string id;
  std::string name;
  std::string username;
  std::optional<std::string> profile_image_url;
  std::optional<std::string> profile_banner_url;
  bool verified = false;
  std::optional<VerifiedType> verified_type;
  std::optional<Affiliation> affiliation;

  // The profile's web address: `webOrigin`, "/", the user name
  // percent-encoded as one path segment; none for an empty user name or an
  // origin that is not an http(s) origin.
  std::optional<std::string> profileURL(const std::string& webOrigin) const;
  // The social network's app link for the user, the user name
  // percent-encoded as a query value; none for an empty user name.
  std::optional<std::string> appProfileURL() const;

  static VaneUser decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  // All eight fields compare; the hash feeds `id` alone.
  friend bool operator==(const VaneUser&, const VaneUser&) = default;
  void hashInto(Hasher& h) const { h.combine(id); }
};

}  // namespace zorb::models
