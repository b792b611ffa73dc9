/*
 * Registers anonymous users by their secp256k1 public keys and checks the signed challenges that
 * prove who is calling. createUser stores a key under a new id, issueChallenge gives that id
 * random bytes with an expiry, and verify matches a signature over those bytes against the stored
 * key. One mutex guards the keys, the challenges and the id counter. saved and restore carry the
 * keys and the counter but no challenges, so clients need a new challenge after a restore.
 */
#include "tools/devbackend/anon_user_registry.h"

#include <algorithm>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "tools/devbackend/state_coding.h"

namespace zorb::devbackend {

std::string base64Encode(const std::string& bytes) {
  // Four characters for each started group of three bytes: a 33-byte key takes 4 * (35 / 3) = 44.
  // EVP_EncodeBlock also writes a closing zero, which falls on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(3 * text.size() / 4, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // A 32-byte challenge arrives as 44 characters ending in one '=', for which n is 33; taking one
  // off gives 32 again. With the extra zero byte left on, verify would not find the challenge in
  // its map.
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (!text.empty() && text.back() == '=') --size;
  if (text.size() > 1 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

AnonUserRegistry::AnonUserRegistry(std::chrono::seconds challengeLifetime)
    : context_(secp256k1_context_create(SECP256K1_CONTEXT_VERIFY)), lifetime_(challengeLifetime) {}

AnonUserRegistry::~AnonUserRegistry() { secp256k1_context_destroy(context_); }

std::optional<std::string> AnonUserRegistry::createUser(const std::string& compressedPublicKey) {
  // The parser also takes the 65-byte uncompressed form, so the length test is what limits keys to
  // the compressed one.
  if (compressedPublicKey.size() != 33) return std::nullopt;
  secp256k1_pubkey key;
  if (!secp256k1_ec_pubkey_parse(context_, &key,
                                 reinterpret_cast<const unsigned char*>(compressedPublicKey.data()),
                                 compressedPublicKey.size())) {
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  ++revision_;
  std::string id = "anon-" + std::to_string(nextId_++);
  keys_[id] = key;
  return id;
}

std::optional<AnonUserRegistry::Challenge> AnonUserRegistry::issueChallenge(
    const std::string& userId) {
  std::string bytes(32, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  const auto expires = std::chrono::system_clock::now() + lifetime_;
  std::lock_guard lock(mutex_);
  if (!keys_.count(userId)) return std::nullopt;
  // The key is the pair of user and bytes, so one user can hold several live challenges. revision_
  // stays put, because saved does not include them.
  challenges_[{userId, bytes}] = expires;
  return Challenge{bytes, expires};
}

Result<std::string> AnonUserRegistry::verify(const rpc::Headers& headers) const {
  auto fail = [](std::string why) { return Result<std::string>(Error("anonymous-user", std::move(why))); };
  const std::string* id = rpc::firstHeaderValue(headers, "x-anonuserid");
  const std::string* challengeText = rpc::firstHeaderValue(headers, "x-challenge");
  const std::string* signatureText = rpc::firstHeaderValue(headers, "x-signature");
  if (!id || !challengeText || !signatureText) return fail("no credentials");
  auto challenge = base64Decode(*challengeText);
  auto signature = base64Decode(*signatureText);
  // 64 bytes is the compact signature form, two 32-byte numbers; the parser below takes no length
  // and relies on this test.
  if (!challenge || !signature || signature->size() != 64) return fail("malformed credentials");

  secp256k1_pubkey key;
  {
    std::lock_guard lock(mutex_);
    auto k = keys_.find(*id);
    if (k == keys_.end()) return fail("unknown anonymous user");
    // Looking up the pair refuses a challenge issued to someone else. The entry is left in place,
    // so one signed challenge serves repeated requests until it expires.
    auto c = challenges_.find({*id, *challenge});
    if (c == challenges_.end()) return fail("challenge was not issued to this user");
    if (c->second < std::chrono::system_clock::now()) return fail("challenge expired");
    key = k->second;
  }
  // The key was copied out under the lock, so the slower curve work runs without holding up other
  // callers.
  secp256k1_ecdsa_signature sig;
  if (!secp256k1_ecdsa_signature_parse_compact(
          context_, &sig, reinterpret_cast<const unsigned char*>(signature->data()))) {
    return fail("malformed signature");
  }
  // The signature covers the SHA-256 of the decoded bytes, not of the base64 text. The library
  // accepts only signatures in lower-S form, so a signer has to normalise.
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(challenge->data()), challenge->size(), digest);
  if (!secp256k1_ecdsa_verify(context_, &sig, digest, &key)) return fail("signature does not verify");
  return *id;
}

nlohmann::json AnonUserRegistry::saved() const {
  std::lock_guard lock(mutex_);
  nlohmann::json keys = nlohmann::json::object();
  for (const auto& [id, key] : keys_) {
    std::string bytes(33, '\0');
    std::size_t length = bytes.size();
    secp256k1_ec_pubkey_serialize(context_, reinterpret_cast<unsigned char*>(bytes.data()), &length, &key,
                                  SECP256K1_EC_COMPRESSED);
    keys[id] = base64Encode(bytes);
  }
  return {{"keys", keys}, {"next", nextId_}};
}

bool AnonUserRegistry::restore(const nlohmann::json& state) {
  if (!state.is_object() || !state.contains("keys") || !state["keys"].is_object() || !state.contains("next")) {
    return false;
  }
  const auto savedNext = restoredCounter(state["next"], kIdNumberLimit);
  if (!savedNext) return false;
  // Keys are gathered in a local map first, so one unreadable entry returns false with the present
  // users untouched.
  std::map<std::string, secp256k1_pubkey> keys;
  for (const auto& [id, text] : state["keys"].items()) {
    auto bytes = text.is_string() ? base64Decode(text.get<std::string>()) : std::nullopt;
    secp256k1_pubkey key;
    if (!bytes || bytes->size() != 33 ||
        !secp256k1_ec_pubkey_parse(context_, &key, reinterpret_cast<const unsigned char*>(bytes->data()),
                                   bytes->size())) {
      return false;
    }
    keys[id] = key;
  }
  std::lock_guard lock(mutex_);
  ++revision_;
  keys_ = std::move(keys);
  // Old challenges belong to the replaced users and go with them. The counter then skips ids in
  // use: a saved 1 beside "anon-1" and "anon-2" ends at 3.
  challenges_.clear();
  // Never a number already given, whatever the file says.
  nextId_ = static_cast<int>(std::max<std::int64_t>(1, *savedNext));
  while (keys_.count("anon-" + std::to_string(nextId_))) ++nextId_;
  return true;
}

}  // namespace zorb::devbackend
