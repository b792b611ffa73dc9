// The development backend's anonymous users: each is a compressed secp256k1
// public key registered by CreateAnonUser; CreateAnonUserChallenge issues
// random challenges for it, and a call proves it is that user by sending the
// challenge and a compact signature over its SHA-256 digest in the
// "x-anonuserid", "x-challenge" and "x-signature" headers (standard base64).
//
// Only challenges this registry issued to that user, and not yet expired,
// are accepted; a challenge may be answered any number of times until then.
// A challenge lives a day by default: the app keeps answering the one it
// fetched until its half-hourly status check finds it refused, so a shorter
// life locked a person using the app out of every call in between.
//
// Threading: all methods may be called from any thread.
//
//   auto id = registry.createUser(publicKey);        // "anon-1"
//   auto challenge = registry.issueChallenge(*id);
//   registry.verify(headers);                          // the user id, or the reason as an error
#pragma once

#include <secp256k1.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/rpc/headers.h"
#include "platform/runtime/result.h"

namespace zorb::devbackend {

class AnonUserRegistry {
 public:
  explicit AnonUserRegistry(std::chrono::seconds challengeLifetime = std::chrono::hours(24));
  ~AnonUserRegistry();
  AnonUserRegistry(const AnonUserRegistry&) = delete;
  AnonUserRegistry& operator=(const AnonUserRegistry&) = delete;

  // The new user's id, or nothing when the key is not a valid compressed key.
  std::optional<std::string> createUser(const std::string& compressedPublicKey);

  struct Challenge {
    std::string bytes;
    std::chrono::system_clock::time_point expires;
  };
  // Nothing for an unknown user.
  std::optional<Challenge> issueChallenge(const std::string& userId);

  // The user id the credential headers prove, or the reason they do not as
  // the message of an error in the anonymous-user domain.
  Result<std::string> verify(const rpc::Headers& headers) const;

  // The users' keys, for the backend's state file (challenges are not
  // kept: the app asks for a new one); `restore` puts back such a state in
  // place of this one, false (and nothing changed) when it does not read.
  nlohmann::json saved() const;
  bool restore(const nlohmann::json& state);
  // Moves with every change to what `saved` holds (a new user, a restored
  // state; a challenge is not kept and moves nothing). It moves under the
  // lock, so a state built once it moved holds the change: the state keeper
  // builds the file only when it moved.
  std::uint64_t revision() const { return revision_.load(); }

 private:
  secp256k1_context* context_;
  std::chrono::seconds lifetime_;
  mutable std::mutex mutex_;
  std::map<std::string, secp256k1_pubkey> keys_;
  std::map<std::pair<std::string, std::string>, std::chrono::system_clock::time_point> challenges_;
  int nextId_ = 1;
  std::atomic<std::uint64_t> revision_{0};
};

// Standard base64 with padding.
std::string base64Encode(const std::string& bytes);
std::optional<std::string> base64Decode(const std::string& text);

}  // namespace zorb::devbackend
