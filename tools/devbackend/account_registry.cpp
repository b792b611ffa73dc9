/*
 * Keeps accounts, sign-in sessions and one-use tokens in memory, guarded by one mutex. signIn
 * finds or creates the account behind an identity and issues a random cookie; that cookie is the
 * key for session lookups and for the two verification steps, which a session needs when its
 * account has second-factor devices. saved and restore carry accounts, identities, sessions and
 * counters through JSON. revision_ goes up when that state may have changed, while started
 * verifications, OAuth states and data tokens are neither saved nor counted.
 */
#include "tools/devbackend/account_registry.h"

#include <google/protobuf/util/time_util.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>

#include "platform/rpc/headers.h"
#include "tools/devbackend/state_coding.h"

namespace zorb::devbackend {

using google::protobuf::util::TimeUtil;

namespace {

// 16 random bytes as 32 lower-case hexadecimal digits.
std::string randomToken() {
  unsigned char bytes[16];
  RAND_bytes(bytes, sizeof bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    // High half first, so the byte 0x3f becomes "3f".
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

google::protobuf::Timestamp now() {
  return TimeUtil::NanosecondsToTimestamp(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// The identity key alone decides which account is used. A known key keeps its record as it stands,
// even if the identity now carries another email or name. Each call adds a new session and leaves
// earlier ones in place.
AccountRegistry::IssuedSession AccountRegistry::signIn(const SignInIdentity& identity) {
  std::lock_guard lock(mutex_);
  ++revision_;
  std::string userId;
  if (auto it = identities_.find(identity.key); it != identities_.end()) {
    userId = it->second;
  } else {
    userId = "user-" + std::to_string(nextUser_++);
    identities_[identity.key] = userId;
    Account& account = accounts_[userId];
    // Sets this account apart from records that recordOf makes for callers who never signed in;
    // conflictingMethod looks at signed-in accounts only.
    account.signedIn = true;
    account.method = identity.method;
    auto& r = account.record;
    r.set_user_id(userId);
    *r.mutable_create_time() = now();
    r.set_email(identity.email);
    r.set_given_name(identity.givenName);
    r.set_family_name(identity.familyName);
    r.set_role("user");
    // Markers in the email choose the state of a new account: "+unconfirmed" leaves the email
    // unconfirmed, and "+mfa" below adds two second-factor devices. They have no effect on an
    // account that already exists.
    r.set_email_confirmed(!contains(identity.email, "+unconfirmed"));
    if (contains(identity.email, "+mfa")) {
      auth_mgmt::MfaDevice app;
      app.set_device_id("totp-" + userId);
      app.set_name("Authenticator app");
      app.set_device_type(auth_mgmt::TOTP);
      app.set_icon_hint("authenticator");
      *app.mutable_create_time() = now();
      // Copied from the first device, so both share one creation time; the other fields set above
      // are replaced.
      auth_mgmt::MfaDevice key = app;
      key.set_device_id("key-" + userId);
      key.set_name("Security key");
      key.set_device_type(auth_mgmt::WEB_AUTHN);
      key.set_icon_hint("security-key");
      account.devices = {app, key};
    }
  }
  const Account& account = accounts_[userId];
  IssuedSession issued;
  issued.cookie = randomToken();
  auto& s = issued.session;
  s.set_session_id("session-" + std::to_string(nextSession_++));
  s.set_user_id(userId);
  *s.mutable_create_time() = now();
  s.set_sign_in_method(account.method);
  // The session starts out verified only if the account has no devices. Otherwise it stays pending
  // until finishVerification succeeds.
  sessions_[issued.cookie] = Session{userId, s.session_id(), account.devices.empty(), {}, {}};
  return issued;
}

// Tells whether a new identity's email already belongs to an account signed in another way. A
// known key or an empty email is no conflict; emails are compared exactly. signIn doesn't consult
// this, so a caller that wants the answer must ask before signing in, as afterwards the key is
// known.
std::optional<prod_auth::SignInMethod> AccountRegistry::conflictingMethod(const SignInIdentity& identity) const {
  std::lock_guard lock(mutex_);
  if (identities_.count(identity.key) || identity.email.empty()) return std::nullopt;
  for (const auto& [id, account] : accounts_) {
    if (account.signedIn && account.record.email() == identity.email) return account.method;
  }
  return std::nullopt;
}

std::string AccountRegistry::issueDataToken(const SignInIdentity& identity) {
  std::string token = randomToken();
  std::lock_guard lock(mutex_);
  dataTokens_[token] = identity;
  return token;
}

// A token works once: the identity is copied out before the erase, which invalidates the iterator,
// and a second call with the same token finds nothing.
std::optional<SignInIdentity> AccountRegistry::redeemDataToken(const std::string& token) {
  std::lock_guard lock(mutex_);
  auto it = dataTokens_.find(token);
  if (it == dataTokens_.end()) return std::nullopt;
  SignInIdentity identity = it->second;
  dataTokens_.erase(it);
  return identity;
}

AccountRegistry::OAuthStart AccountRegistry::startOAuth() {
  OAuthStart start{randomToken(), randomToken()};
  std::lock_guard lock(mutex_);
  oauthStates_[start.cookie] = start.state;
  return start;
}

// The state must be the one issued with this cookie. A mismatch leaves the entry, so the right
// state can still finish; a match removes it, so it can't be used twice.
bool AccountRegistry::finishOAuth(const std::string& cookie, const std::string& state) {
  std::lock_guard lock(mutex_);
  auto it = oauthStates_.find(cookie);
  if (it == oauthStates_.end() || it->second != state) return false;
  oauthStates_.erase(it);
  return true;
}

// Returns a snapshot taken under the lock; later changes don't show in it. The second value is
// true while verification is still pending.
std::optional<AccountRegistry::SessionState> AccountRegistry::session(const std::string& cookie) const {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(cookie);
  if (it == sessions_.end()) return std::nullopt;
  // at() relies on each session naming an existing account: signIn creates the account first, and
  // restore rejects sessions without one.
  const Account& account = accounts_.at(it->second.userId);
  return SessionState{it->second.userId, !it->second.verified, account.record.has_delete_time(),
                      account.record.email_confirmed(), it->second.startedDevice.has_value()};
}

// Not a plain lookup: an unknown id gets a new anonymous record through recordOf.
prod_auth::User AccountRegistry::user(const std::string& userId) {
  std::lock_guard lock(mutex_);
  return recordOf(userId);
}

// Runs the change while holding the mutex, so the callback must not call back into the registry,
// which would lock it again. The result is a copy made after the change. The revision goes up even
// if the callback alters nothing.
prod_auth::User AccountRegistry::update(const std::string& userId,
                                        const std::function<void(prod_auth::User&)>& change) {
  std::lock_guard lock(mutex_);
  ++revision_;
  prod_auth::User& record = recordOf(userId);
  change(record);
  return record;
}

// The caller must hold the mutex, and the returned reference should not be used after it is
// released.
prod_auth::User& AccountRegistry::recordOf(const std::string& userId) {
  auto [it, made] = accounts_.try_emplace(userId);
  if (made) {
    // Asked for every call of a caller: only a new record is a change.
    ++revision_;
    it->second.record.set_user_id(userId);
    it->second.record.set_role("anonymous");
  }
  return it->second.record;
}

// Deleting only stamps a time on the record, so the account, its identities and sessions remain
// and the step can be undone. The locking happens in update.
void AccountRegistry::setDeleted(const std::string& userId, bool deleted) {
  update(userId, [deleted](prod_auth::User& r) {
    if (deleted) {
      *r.mutable_delete_time() = now();
    } else {
      r.clear_delete_time();
    }
  });
}

std::string AccountRegistry::newAssetKey(const std::string& userId) {
  std::lock_guard lock(mutex_);
  ++revision_;
  // One counter serves all users, so a number is not repeated between them:
  // "profile-images/user-3/7" may be followed by "profile-images/user-5/8". The revision goes up
  // because the counter is saved.
  return "profile-images/" + userId + "/" + std::to_string(nextAsset_++);
}

// Unlike user(), an unknown id gives an empty list and creates no record.
std::vector<auth_mgmt::MfaDevice> AccountRegistry::devices(const std::string& userId) const {
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(userId);
  return it == accounts_.end() ? std::vector<auth_mgmt::MfaDevice>() : it->second.devices;
}

// Returns Started on success, or a string with the reason for refusal. Only devices of the
// session's own account are accepted. Starting again replaces the earlier attempt, including its
// challenge.
std::variant<AccountRegistry::Started, std::string> AccountRegistry::startVerification(const std::string& cookie,
                                                                                     const std::string& deviceId,
                                                                                     const std::string& domain) {
  using R = std::variant<Started, std::string>;
  std::lock_guard lock(mutex_);
  auto s = sessions_.find(cookie);
  if (s == sessions_.end()) return R(std::in_place_type<std::string>, "no session");
  for (const auto& device : accounts_.at(s->second.userId).devices) {
    if (device.device_id() != deviceId) continue;
    s->second.startedDevice = deviceId;
    // finishVerification picks the kind of answer by whether a challenge is set. A leftover one
    // from a security key would make it ignore the one-time password of an app chosen afterwards.
    s->second.challenge.reset();
    if (device.device_type() != auth_mgmt::WEB_AUTHN) return Started{};
    s->second.challenge = randomToken();
    // The shape of a WebAuthn request: the options under "publicKey".
    return Started{"{\"publicKey\":{\"challenge\":\"" + *s->second.challenge + "\",\"rpId\":\"" + domain + "\"}}"};
  }
  return R(std::in_place_type<std::string>, "unknown second-factor device");
}

// Needs a verification started on the same session. With a challenge set only publicKeyJson
// counts, otherwise only otp. A wrong answer keeps the attempt open for another try; success
// closes it, so a repeated call returns false until a new start.
bool AccountRegistry::finishVerification(const std::string& cookie, const std::string& otp,
                                         const std::string& publicKeyJson) {
  std::lock_guard lock(mutex_);
  auto s = sessions_.find(cookie);
  if (s == sessions_.end() || !s->second.startedDevice) return false;
  const bool answered = s->second.challenge ? publicKeyJson.find(*s->second.challenge) != std::string::npos
                                            : otp == kDevOneTimePassword;
  if (!answered) return false;
  ++revision_;
  s->second.verified = true;
  s->second.startedDevice.reset();
  s->second.challenge.reset();
  return true;
}

// Walks the pairs between semicolons and returns the first match. For "sso-rw=b; sso=a" the first
// pair fails because "sso" is not followed by "=", and the result is "a". An empty value gives an
// empty string, not nullopt.
std::optional<std::string> sessionCookieOf(const rpc::Headers& headers) {
  const std::string* cookie = rpc::firstHeaderValue(headers, "cookie");
  if (!cookie) return std::nullopt;
  // "sso=<value>; sso-rw=<value>": the value of the "sso" pair.
  std::size_t start = 0;
  while (start < cookie->size()) {
    std::size_t end = cookie->find(';', start);
    if (end == std::string::npos) end = cookie->size();
    std::string pair = cookie->substr(start, end - start);
    const std::size_t first = pair.find_first_not_of(' ');
    if (first != std::string::npos) pair.erase(0, first);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (pair.rfind("sso=", 0) == 0) return pair.substr(4);
    start = end + 1;
  }
  return std::nullopt;
}

// Started devices and challenges are left out, so a verification under way must be started again
// after a restore, while the verified flag is kept.
nlohmann::json AccountRegistry::saved() const {
  std::lock_guard lock(mutex_);
  nlohmann::json accounts = nlohmann::json::object();
  for (const auto& [id, account] : accounts_) {
    nlohmann::json devices = nlohmann::json::array();
    for (const auto& device : account.devices) devices.push_back(savedMessage(device));
    accounts[id] = {{"record", savedMessage(account.record)},
                    {"method", static_cast<int>(account.method)},
                    {"signedIn", account.signedIn},
                    {"devices", devices}};
  }
  nlohmann::json sessions = nlohmann::json::object();
  for (const auto& [cookie, session] : sessions_) {
    sessions[cookie] = {{"user", session.userId}, {"id", session.sessionId}, {"verified", session.verified}};
  }
  return {{"accounts", accounts},
          {"identities", identities_},
          {"sessions", sessions},
          {"next", {{"user", nextUser_}, {"session", nextSession_}, {"asset", nextAsset_}}}};
}

// All or nothing: everything is read into local maps and checked first, and a false result leaves
// the registry as it was. Accounts come first because identities and sessions are checked against
// them.
bool AccountRegistry::restore(const nlohmann::json& state) {
  using nlohmann::json;
  auto object = [](const json& j, const char* key) { return j.is_object() && j.contains(key) && j[key].is_object(); };
  if (!object(state, "accounts") || !object(state, "identities") || !object(state, "sessions") ||
      !object(state, "next")) {
    return false;
  }
  std::map<std::string, Account> accounts;
  for (const auto& [id, a] : state["accounts"].items()) {
    // Types are checked before reading, because get throws on a value of the wrong type.
    if (!a.is_object() || !a.contains("method") || !a.contains("signedIn") || !a["signedIn"].is_boolean() ||
        !a.contains("devices") || !a["devices"].is_array()) {
      return false;
    }
    const auto method = restoredCounter(a["method"], 1000);
    if (!method || *method < 0 || !prod_auth::SignInMethod_IsValid(static_cast<int>(*method))) return false;
    auto record = restoredMessage<prod_auth::User>(a.value("record", json()));
    // The id is stored both as the key and inside the record, and the two must agree.
    if (!record || record->user_id() != id) return false;
    Account account{*record, static_cast<prod_auth::SignInMethod>(*method), a["signedIn"].get<bool>(), {}};
    for (const auto& d : a["devices"]) {
      auto device = restoredMessage<auth_mgmt::MfaDevice>(d);
      if (!device) return false;
      account.devices.push_back(*device);
    }
    accounts[id] = std::move(account);
  }
  std::map<std::string, std::string> identities;
  for (const auto& [key, id] : state["identities"].items()) {
    if (!id.is_string() || !accounts.count(id.get<std::string>())) return false;
    identities[key] = id.get<std::string>();
  }
  std::map<std::string, Session> sessions;
  for (const auto& [cookie, s] : state["sessions"].items()) {
    if (!s.is_object() || !s.contains("user") || !s["user"].is_string() || !s.contains("id") || !s["id"].is_string() ||
        !s.contains("verified") || !s["verified"].is_boolean() || !accounts.count(s["user"].get<std::string>())) {
      return false;
    }
    sessions[cookie] = Session{s["user"].get<std::string>(), s["id"].get<std::string>(), s["verified"].get<bool>(), {}, {}};
  }
  const json& next = state["next"];
  std::int64_t counters[3];
  // The order of the keys fixes the indexes used below: 0 user, 1 session, 2 asset.
  for (int i = 0; const char* key : {"user", "session", "asset"}) {
    auto n = next.contains(key) ? restoredCounter(next[key], kIdNumberLimit) : std::nullopt;
    if (!n) return false;
    counters[i++] = *n;
  }
  // The lock is taken only now, so other calls aren't held up by the parsing and see either the
  // old state or the new one.
  std::lock_guard lock(mutex_);
  ++revision_;
  accounts_ = std::move(accounts);
  identities_ = std::move(identities);
  sessions_ = std::move(sessions);
  // Logins and tokens under way belong to the state just replaced.
  oauthStates_.clear();
  dataTokens_.clear();
  // Never a number already given, whatever the file says.
  nextUser_ = static_cast<int>(std::max<std::int64_t>(1, counters[0]));
  while (accounts_.count("user-" + std::to_string(nextUser_))) ++nextUser_;
  // Reads sessions_, so it must follow the assignment above. The floor is one more than the number
  // of sessions: with five restored and a saved counter of 3, the next number is 6.
  nextSession_ = static_cast<int>(std::max<std::int64_t>(counters[1], static_cast<std::int64_t>(sessions_.size()) + 1));
  nextAsset_ = static_cast<int>(std::max<std::int64_t>(1, counters[2]));
  return true;
}

}  // namespace zorb::devbackend
