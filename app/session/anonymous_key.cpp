/*
 * Makes, restores and uses secp256k1 keys, with libsecp256k1 for the curve and OpenSSL for
 * randomness, hashing and wiping. Both ways of making a key check the secret before handing the
 * key out, and the later operations rely on that. Signing and verifying hash the challenge through
 * the same helper, so they agree on the message.
 */
#include "app/session/anonymous_key.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <secp256k1.h>

#include <cstring>

namespace zorb::session {

namespace {

Error keyError(std::string message) { return Error(std::string(kAnonymousKeyErrorDomain), std::move(message)); }

// One context for the process, randomised once against side channels.
const secp256k1_context* context() {
  // A function-local static is initialised once even when several threads arrive together.
  // Afterwards the context is only read, so calls share it without a lock.
  static secp256k1_context* ctx = [] {
    secp256k1_context* c = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    unsigned char seed[32];
    // Randomising only hardens against side channels; a context that could
    // not be randomised still signs correctly.
    if (RAND_bytes(seed, sizeof seed) == 1 && secp256k1_context_randomize(c, seed) != 1) {
      OPENSSL_cleanse(seed, sizeof seed);
    }
    // OPENSSL_cleanse rather than memset, which may be optimised away for a buffer that is not
    // read again.
    OPENSSL_cleanse(seed, sizeof seed);
    return c;
  }();
  return ctx;
}

std::array<unsigned char, 32> digestOf(std::string_view bytes) {
  std::array<unsigned char, 32> digest{};
  // The length is passed explicitly, so zero bytes inside a challenge are hashed like others.
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  return digest;
}

}  // namespace

Result<AnonymousKey> AnonymousKey::generate() {
  AnonymousKey key;
  // A random 32-byte string is a valid key with overwhelming probability;
  // the bound only guards against a broken generator.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // A generator failure ends the call at once; only bytes that are not a valid key lead to
    // another of the eight tries. On the error paths the key's destructor wipes what was drawn.
    if (RAND_bytes(key.secret_.data(), static_cast<int>(key.secret_.size())) != 1) {
      return keyError("the secure random generator failed");
    }
    if (secp256k1_ec_seckey_verify(context(), key.secret_.data()) == 1) return key;
  }
  return keyError("could not make a valid secret key");
}

Result<AnonymousKey> AnonymousKey::fromSecret(std::string_view secret) {
  // Must precede the copy, which reads 32 bytes whatever the view's length: with 31 bytes it would
  // read past the end.
  if (secret.size() != 32) return keyError("a secret key is 32 bytes, not " + std::to_string(secret.size()));
  AnonymousKey key;
  std::memcpy(key.secret_.data(), secret.data(), 32);
  if (secp256k1_ec_seckey_verify(context(), key.secret_.data()) != 1) return keyError("not a valid secret key");
  return key;
}

AnonymousKey::AnonymousKey(AnonymousKey&& other) noexcept : secret_(other.secret_) {
  // Moving an array copies it, so the source has to be wiped by hand. A moved-from key holds no
  // usable secret until it is assigned again.
  OPENSSL_cleanse(other.secret_.data(), other.secret_.size());
}

AnonymousKey& AnonymousKey::operator=(AnonymousKey&& other) noexcept {
  // Without this check a self-move would wipe the only copy of the secret.
  if (this != &other) {
    secret_ = other.secret_;
    OPENSSL_cleanse(other.secret_.data(), other.secret_.size());
  }
  return *this;
}

AnonymousKey::~AnonymousKey() { OPENSSL_cleanse(secret_.data(), secret_.size()); }

std::string AnonymousKey::secret() const { return std::string(reinterpret_cast<const char*>(secret_.data()), 32); }

std::string AnonymousKey::compressedPublicKey() const {
  secp256k1_pubkey pub;
  // Cannot fail: the secret was verified when the key was made.
  if (secp256k1_ec_pubkey_create(context(), &pub, secret_.data()) != 1) return {};
  unsigned char out[33];
  // Goes in as the buffer's capacity and comes back as the number of bytes written, 33 for the
  // compressed form.
  size_t length = sizeof out;
  secp256k1_ec_pubkey_serialize(context(), out, &length, &pub, SECP256K1_EC_COMPRESSED);
  return std::string(reinterpret_cast<const char*>(out), length);
}

Result<std::string> AnonymousKey::sign(std::string_view challenge) const {
  const auto digest = digestOf(challenge);
  secp256k1_ecdsa_signature signature;
  // A null nonce function is RFC 6979; libsecp256k1 always signs low-S.
  if (secp256k1_ecdsa_sign(context(), &signature, digest.data(), secret_.data(), nullptr, nullptr) != 1) {
    return keyError("signing failed");
  }
  unsigned char compact[64];
  if (secp256k1_ecdsa_signature_serialize_compact(context(), compact, &signature) != 1) {
    return keyError("the signature could not be serialised");
  }
  return std::string(reinterpret_cast<const char*>(compact), sizeof compact);
}

bool AnonymousKey::verify(std::string_view compressedPublicKey, std::string_view challenge,
                          std::string_view signature) {
  // The compact parser takes no length and reads 64 bytes, so other sizes must be turned away
  // first.
  if (signature.size() != 64) return false;
  secp256k1_pubkey pub;
  if (secp256k1_ec_pubkey_parse(context(), &pub, reinterpret_cast<const unsigned char*>(compressedPublicKey.data()),
                                compressedPublicKey.size()) != 1) {
    return false;
  }
  secp256k1_ecdsa_signature sig;
  if (secp256k1_ecdsa_signature_parse_compact(context(), &sig, reinterpret_cast<const unsigned char*>(signature.data())) !=
      1) {
    return false;
  }
  const auto digest = digestOf(challenge);
  // Malformed input and a wrong signature both give false. libsecp256k1 accepts only the low-S
  // form here, so the high-S twin of a valid signature fails too.
  return secp256k1_ecdsa_verify(context(), &sig, digest.data(), &pub) == 1;
}

}  // namespace zorb::session
