// AuthlessAccount: the stored anonymous account: its 32-byte secp256k1
// secret key and the identifier the backend gave it.
//
// Plain value. JSON: "privateKeyData" (standard base64 with padding) and
// "anonUserID", both required. This JSON is what the keychain item
// "authlessAccount" holds; the secret goes nowhere else.
//
//   AuthlessAccount account{.privateKeyData = key.secret(), .anonUserID = id};
#pragma once

#include <string>

#include "platform/foundation/json_fwd.h"

namespace zorb::session {

struct AuthlessAccount {
  std::string privateKeyData;  // raw bytes
  std::string anonUserID;

  static AuthlessAccount decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::session
