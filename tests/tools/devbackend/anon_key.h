// A test's anonymous account key: a random secp256k1 secret, its compressed
// 33-byte public key, and compact signatures over the SHA-256 of a challenge,
// which is what the development backend verifies.
//
//   AnonKey key;
//   request.set_user_public_key(key.publicKey());
//   headers["x-signature"] = {base64Encode(key.sign(challenge))};
#pragma once

#include <gtest/gtest.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <secp256k1.h>

#include <string>

namespace zorb::devbackend::testing {

class AnonKey {
 public:
  AnonKey() : ctx_(secp256k1_context_create(SECP256K1_CONTEXT_SIGN)) {
    do {
      RAND_bytes(secret_, sizeof secret_);
    } while (!secp256k1_ec_seckey_verify(ctx_, secret_));
    secp256k1_pubkey pub;
    EXPECT_TRUE(secp256k1_ec_pubkey_create(ctx_, &pub, secret_));
    unsigned char out[33];
    size_t len = sizeof out;
    secp256k1_ec_pubkey_serialize(ctx_, out, &len, &pub, SECP256K1_EC_COMPRESSED);
    publicKey_.assign(reinterpret_cast<char*>(out), len);
  }
  ~AnonKey() { secp256k1_context_destroy(ctx_); }
  AnonKey(const AnonKey&) = delete;
  AnonKey& operator=(const AnonKey&) = delete;

  const std::string& publicKey() const { return publicKey_; }

  // The compact 64-byte signature of SHA-256(challenge).
  std::string sign(const std::string& challenge) const {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), digest);
    secp256k1_ecdsa_signature sig;
    EXPECT_TRUE(secp256k1_ecdsa_sign(ctx_, &sig, digest, secret_, nullptr, nullptr));
    unsigned char compact[64];
    secp256k1_ecdsa_signature_serialize_compact(ctx_, compact, &sig);
    return std::string(reinterpret_cast<char*>(compact), 64);
  }

 private:
  secp256k1_context* ctx_;
  unsigned char secret_[32];
  std::string publicKey_;
};

}  // namespace zorb::devbackend::testing
