// The development backend's accounts: the user record of every caller
// (anonymous users get one on first use), the signed-in accounts with their
// sessions, the OAuth sign-ins started by GetAuthUrl, the data tokens that let
// a sign-in whose e-mail address is taken create an account all the same, and
// second-factor verification.
//
// A signed-in account is found by its identity key ("google:<token>",
// "apple:<user id>", "vane:<code>"). Development conventions, so tests and
// local runs can reach every account state:
//   - an e-mail address containing "+mfa" gives the account two second-factor
//     devices (an authenticator app and a security key); its sessions start
//     unverified until FinishMfaVerification succeeds;
//   - an e-mail address containing "+unconfirmed" gives an account whose
//     address is not confirmed.
// The one-time password of every development authenticator is
// `kDevOneTimePassword`; a security key answers with JSON that holds the
// issued challenge.
//
// Threading: every method may be called from any thread.
//
//   auto issued = accounts.signIn({"google:alice@example.com", prod_auth::GOOGLE_OAUTH2,
//                                  "alice@example.com", "", ""});
//   auto state = accounts.session(issued.cookie);   // the user, verified or not
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth_mgmt/sign_in_requests.pb.h"
#include "platform/rpc/headers.h"
#include "prod_auth/credentials.pb.h"
#include "prod_auth/user.pb.h"

namespace zorb::devbackend {

inline constexpr const char* kDevOneTimePassword = "246810";

struct SignInIdentity {
  std::string key;
  prod_auth::SignInMethod method = prod_auth::UNSPECIFIED;
  std::string email;
  std::string givenName;
  std::string familyName;
};

class AccountRegistry {
 public:
  struct IssuedSession {
    std::string cookie;
    prod_auth::Session session;
  };
  // Signs in the identity's account, made on first use, and issues a session.
  IssuedSession signIn(const SignInIdentity& identity);

  // The sign-in method of an account of another identity that holds the
  // same e-mail address, when the identity has no account yet.
  std::optional<prod_auth::SignInMethod> conflictingMethod(const SignInIdentity& identity) const;
  // A one-use token that signs the identity in despite the conflict.
  std::string issueDataToken(const SignInIdentity& identity);
  std::optional<SignInIdentity> redeemDataToken(const std::string& token);

  // An OAuth sign-in: the state and the cookie that must come back together,
  // once, with the callback's code.
  struct OAuthStart {
    std::string state;
    std::string cookie;
  };
  OAuthStart startOAuth();
  bool finishOAuth(const std::string& cookie, const std::string& state);

  // What a session cookie stands for.
  struct SessionState {
    std::string userId;
    bool secondFactorPending = false;
    bool deleted = false;
    bool emailConfirmed = true;
    // A second-factor verification was started and not yet finished.
    bool verificationStarted = false;
  };
  std::optional<SessionState> session(const std::string& cookie) const;

  // The caller's record (a new anonymous one for an unknown id).
  prod_auth::User user(const std::string& userId);
  // Changes the record under the registry's lock; the changed record. The
  // record counts as changed whatever `change` does.
  prod_auth::User update(const std::string& userId, const std::function<void(prod_auth::User&)>& change);
  // Marks the signed-in account deleted (now) or restores it.
  void setDeleted(const std::string& userId, bool deleted);
  std::string newAssetKey(const std::string& userId);

  std::vector<auth_mgmt::MfaDevice> devices(const std::string& userId) const;
  // Starts verifying the session with one of its account's devices: nothing
  // for a one-time password, the challenge JSON for a security key; the
  // failure text when the device is not the account's.
  struct Started {
    std::optional<std::string> webAuthnChallenge;
  };
  std::variant<Started, std::string> startVerification(const std::string& cookie, const std::string& deviceId,
                                                       const std::string& domain);
  // True when the answer fits the verification the session started; the
  // session is verified from then on.
  bool finishVerification(const std::string& cookie, const std::string& otp, const std::string& publicKeyJson);

  // The accounts, identities and sessions, for the backend's state file
  // (sign-ins and verifications under way are not kept); `restore` puts
  // back such a state in place of this one, false (and nothing changed)
  // when it does not read.
  nlohmann::json saved() const;
  bool restore(const nlohmann::json& state);
  // Moves with every change to what `saved` holds (what is not kept, such
  // as a sign-in under way, moves nothing). It moves under the lock, so a
  // state built once it moved holds the change: the state keeper builds
  // the file only when it moved.
  std::uint64_t revision() const { return revision_.load(); }

 private:
  struct Account {
    prod_auth::User record;
    prod_auth::SignInMethod method = prod_auth::UNSPECIFIED;
    bool signedIn = false;
    std::vector<auth_mgmt::MfaDevice> devices;
  };
  struct Session {
    std::string userId;
    std::string sessionId;
    bool verified = true;
    std::optional<std::string> startedDevice;
    std::optional<std::string> challenge;
  };

  // The record of `userId`, a new anonymous one when there is none; under
  // the lock.
  prod_auth::User& recordOf(const std::string& userId);

  mutable std::mutex mutex_;
  std::map<std::string, Account> accounts_;            // by user id
  std::map<std::string, std::string> identities_;      // identity key -> user id
  std::map<std::string, Session> sessions_;            // by cookie
  std::map<std::string, std::string> oauthStates_;     // cookie -> state
  std::map<std::string, SignInIdentity> dataTokens_;
  int nextUser_ = 1;
  int nextSession_ = 1;
  int nextAsset_ = 1;
  std::atomic<std::uint64_t> revision_{0};
};

// The session cookie of a "cookie" header ("sso=<cookie>; sso-rw=<cookie>").
std::optional<std::string> sessionCookieOf(const rpc::Headers& headers);

}  // namespace zorb::devbackend
