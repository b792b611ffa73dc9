// The stored form of the kids-mode PIN: a salted PBKDF2-HMAC-SHA256 verifier,
// never the PIN itself, and the constant-time check of a PIN against it.
//
// The verifier is JSON text: {"kdf":"pbkdf2-sha256","iterations":N,
// "salt":<16 bytes, base64>,"hash":<32 bytes, base64>}. A stored value that is
// not such a verifier is taken as a PIN kept in the clear by an older app
// version and compared as such (the caller then replaces it).
//
// Pure functions; any thread.
//
//   auto verifier = makeKidsModePinVerifier("1234", 600000);
//   kidsModePinMatches("1234", *verifier);   // true
#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::session {

Result<std::string> makeKidsModePinVerifier(std::string_view pin, int iterations);

enum class PinMatch { no, yes, yesStoredInTheClear };
PinMatch kidsModePinMatches(std::string_view pin, std::string_view stored);

}  // namespace zorb::session
