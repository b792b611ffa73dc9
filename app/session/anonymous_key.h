// AnonymousKey: the secp256k1 key pair of an anonymous account and the
// signature that answers a server challenge.
//
// The secret key is 32 bytes from the system's secure random generator that
// libsecp256k1 accepts (not zero, below the group order). The public key is
// sent in compressed form (33 bytes, 0x02 or 0x03 then X). A challenge is
// signed with ECDSA over the SHA-256 of its bytes exactly as received, with
// the deterministic nonce of RFC 6979 and the low-S form, and serialised
// compact: R then S, 32 bytes big-endian each (64 bytes, not DER).
//
// The secret is wiped from memory when the key goes away; it is never logged.
//
// Threading: a key may be used from any thread; move-only.
//
//   auto key = AnonymousKey::generate();
//   auto signature = key->sign(challenge);   // 64 bytes
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::session {

inline constexpr std::string_view kAnonymousKeyErrorDomain = "AnonymousKey";

class AnonymousKey {
 public:
  // A new random key; fails when the random generator does.
  static Result<AnonymousKey> generate();
  // The key of stored secret bytes; fails unless they are a valid secret key.
  static Result<AnonymousKey> fromSecret(std::string_view secret);

  AnonymousKey(AnonymousKey&& other) noexcept;
  AnonymousKey& operator=(AnonymousKey&& other) noexcept;
  ~AnonymousKey();
  AnonymousKey(const AnonymousKey&) = delete;
  AnonymousKey& operator=(const AnonymousKey&) = delete;

  // The 32 secret bytes, for storing in the keychain only.
  std::string secret() const;
  // The 33-byte compressed public key.
  std::string compressedPublicKey() const;
  // The 64-byte compact signature of SHA-256(challenge).
  Result<std::string> sign(std::string_view challenge) const;

  // Whether `signature` (64 bytes compact) signs SHA-256(challenge) for the
  // compressed public key.
  static bool verify(std::string_view compressedPublicKey, std::string_view challenge, std::string_view signature);

 private:
  AnonymousKey() = default;
  std::array<std::uint8_t, 32> secret_{};
};

}  // namespace zorb::session
