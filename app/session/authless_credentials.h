// AuthlessCredentials: an anonymous user's answer to one server challenge,
// which proves that the app holds the account's secret key.
//
// Plain value; `challenge` and `signature` are standard base64 (padded). The
// JSON keys are the field names, all three required. Never stored: each one
// is made from a fresh challenge.
//
//   AuthlessCredentials c{.anonUserID = id, .challenge = b64(challenge), .signature = b64(sig)};
#pragma once

#include <string>

#include "platform/foundation/json_fwd.h"

namespace zorb::session {

struct AuthlessCredentials {
  std::string anonUserID;
  std::string challenge;
  std::string signature;

  static AuthlessCredentials decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::session
