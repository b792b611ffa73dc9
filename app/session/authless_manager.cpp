/*
 * Produces an anonymous user's signed answer to a server challenge, from the account in the
 * keychain or from a new one. The entry points take an in-process mutex, then a lock shared
 * between processes, and only then touch the keychain item; the inner steps assume that both are
 * held and take neither. Fetching replaces a stored account only if it does not decode or is
 * definitively rejected, so a passing network fault does not cost the user the account. A new
 * account is stored only after it has answered a challenge.
 */
#include "app/session/authless_manager.h"

#include "app/session/anonymous_key.h"
#include "app/session/authless_account.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::session {

using runtime::Task;
using telemetry::LogLevel;
using Outcome = SessionOutcome<AuthlessCredentials>;

// The JSON holds the key as base64 and the struct as raw bytes. Length and validity are not
// checked here; AnonymousKey::fromSecret does that when a challenge is answered.
AuthlessAccount AuthlessAccount::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  AuthlessAccount a;
  const foundation::Data key = d.require<foundation::Data>("privateKeyData");
  a.privateKeyData.assign(key.begin(), key.end());
  a.anonUserID = d.require<std::string>("anonUserID");
  return a;
}

void AuthlessAccount::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  // Raw key bytes need not be valid UTF-8, so they cannot go into a JSON string as they are. A
  // 32-byte key becomes 44 characters, the last one padding.
  e.set("privateKeyData", foundation::base64Encode(privateKeyData));
  e.set("anonUserID", anonUserID);
}

namespace {

// Stored keys that libsecp256k1 refuses carry this code.
constexpr int kUnusableStoredKey = 1;

Outcome failed(SessionError error) { return Outcome(std::move(error)); }

}  // namespace

// Decides whether fetchLocked may give up a stored account, so doubtful cases must answer false.
// True needs either a stored key that libsecp256k1 refuses, marked with its own code by
// answerChallenge, or one of four verdicts from the server. For example, permissionDenied gives
// true, while errors raised on the client side and codes not listed give false and leave the
// account in place.
bool isDefinitiveRejection(const SessionError& error) {
  if (const auto* e = std::get_if<Error>(&error)) {
    return e->domain() == kAnonymousKeyErrorDomain && e->code() == kUnusableStoredKey;
  }
  const auto* b = std::get_if<backend::BackendError>(&error);
  const auto* rpcError = b ? std::get_if<rpc::RpcError>(b) : nullptr;
  if (!rpcError || backend::isClientRpcError(*rpcError)) return false;
  switch (rpcError->code) {
    case rpc::Code::notFound:
    case rpc::Code::invalidArgument:
    case rpc::Code::unauthenticated:
    case rpc::Code::permissionDenied:
      return true;
    default:
      return false;
  }
}

AuthlessManager::AuthlessManager(std::shared_ptr<backend::ZorbBackend> backend,
                                 std::shared_ptr<keychain::Keychain> keychain, SessionLog log,
                                 const runtime::Clock& clock)
    : backend_(std::move(backend)), keychain_(std::move(keychain)), log_(std::move(log)), clock_(clock) {}

// Polls about every 50 ms with no limit on the number of tries. The loop ends with the lock, with
// a keychain error, or when the sleep itself fails. An empty optional is not an error: it means
// that the lock is taken.
Task<Result<foundation::FileLock>> AuthlessManager::lockAcrossProcesses() {
  for (;;) {
    Result<std::optional<foundation::FileLock>> held = keychain_->tryLock(kAuthlessAccountKey);
    if (!held) co_return held.error();
    if (*held) co_return std::move(**held);
    // Another process is making or checking the account: wait for it.
    if (Result<void> slept = co_await runtime::sleep(std::chrono::milliseconds(50)); !slept) {
      co_return slept.error();
    }
  }
}

Task<Outcome> AuthlessManager::fetchCredentials() {
  // The mutex comes first here and in the other entry points; one common order keeps them from
  // deadlocking. Both locks are locals of this coroutine, so they stay held until the awaited
  // inner step has finished, and the file lock is released before the mutex.
  auto held = co_await mutex_.lock();
  if (!held) co_return failed(held.error());
  Result<foundation::FileLock> shared = co_await lockAcrossProcesses();
  if (!shared) co_return failed(shared.error());
  co_return co_await fetchLocked();
}

// Goes straight to a new account without reading the stored one, under the same two locks as
// fetchCredentials.
Task<Outcome> AuthlessManager::createAccount() {
  auto held = co_await mutex_.lock();
  if (!held) co_return failed(held.error());
  Result<foundation::FileLock> shared = co_await lockAcrossProcesses();
  if (!shared) co_return failed(shared.error());
  co_return co_await createLocked();
}

Task<void> AuthlessManager::setAsideRejectedAccount(std::string anonUserID) {
  auto held = co_await mutex_.lock();
  if (!held) co_return;
  Result<foundation::FileLock> shared = co_await lockAcrossProcesses();
  if (!shared) co_return;
  // Read again under the locks, because the caller's rejection may be out of date. If "a1" was
  // rejected but the item now holds "b2", the item stays. An item that cannot be read or decoded
  // is left alone as well.
  Result<std::string> stored = keychain_->getData(kAuthlessAccountKey);
  if (!stored) co_return;
  Result<AuthlessAccount> account = foundation::JsonDecoder().decode<AuthlessAccount>(*stored);
  // Another process may have replaced the rejected account already.
  if (!account || account->anonUserID != anonUserID) co_return;
  Result<std::filesystem::path> aside = keychain_->setAside(kAuthlessAccountKey);
  if (!aside) {
    log_("Could not set aside the rejected anonymous account: " + aside.error().describe(), LogLevel::error);
    co_return;
  }
  log_("The server rejected the anonymous account; its keychain item \"" + std::string(kAuthlessAccountKey) +
           "\" is kept aside as " + aside->string(),
       LogLevel::warning);
}

Task<Outcome> AuthlessManager::fetchLocked() {
  Result<std::string> stored = keychain_->getData(kAuthlessAccountKey);
  if (!stored) {
    // Only a missing item means there is no account; a keychain that cannot
    // be read must not lead to a new account replacing the stored one.
    if (stored.error().code() != keychain::kItemNotFound) co_return failed(stored.error());
    log_("Creating new credentials", LogLevel::info);
    co_return co_await createLocked();
  }
  Result<AuthlessAccount> account = foundation::JsonDecoder().decode<AuthlessAccount>(*stored);
  if (!account) {
    // Kept for inspection rather than overwritten; without it the account is
    // as good as missing.
    Result<std::filesystem::path> aside = keychain_->setAside(kAuthlessAccountKey);
    if (!aside) co_return failed(aside.error());
    log_("Keychain item \"" + std::string(kAuthlessAccountKey) + "\" does not decode (" +
             account.error().describe() + "); kept aside as " + aside->string() + ", creating new credentials",
         LogLevel::warning);
    co_return co_await createLocked();
  }

  log_("Got credentials from cache, trying challenge", LogLevel::info);
  Outcome answered = co_await answerChallenge(account->privateKeyData, account->anonUserID);
  const SessionError* error = failureOf(answered);
  if (!error) co_return answered;
  // Other failures, such as an unreachable server, go back to the caller with the stored account
  // untouched, so a later call can try it again.
  if (!isDefinitiveRejection(*error)) co_return answered;
  log_("Existing authless credentials were bad, trying to create new one: " + describe(*error), LogLevel::warning);
  // The server that rejected the account need not be the one that made it
  // (another development backend, another --backend): the stored key is
  // set aside, never overwritten, so it can be put back.
  co_return co_await createLocked(/*setAsideStored=*/true);
}

// The strings are taken by value because the coroutine suspends while it waits for the server, and
// references could dangle by then.
Task<Outcome> AuthlessManager::answerChallenge(std::string secret, std::string anonUserID) {
  const auto start = clock_.now();
  log_("Create challenge request START", LogLevel::info);
  auto call = backend_->signIn().createAnonUserChallenge(anonUserID);
  backend::CallOutcome<std::string> challenge = co_await std::move(call);
  if (!challenge.ok()) co_return failed(challenge.error());
  log_("Create challenge request FINISH: " + formatElapsed(clock_.now() - start), LogLevel::info);

  // The key is checked only after the server has sent a challenge. If that request fails, its
  // error is the outcome even when the stored key is unusable, and the account is judged on a
  // later call.
  Result<AnonymousKey> key = AnonymousKey::fromSecret(secret);
  if (!key) {
    // The error is built anew to carry the code that isDefinitiveRejection looks for; the message
    // stays the same.
    co_return failed(Error(std::string(kAnonymousKeyErrorDomain), key.error().message(), kUnusableStoredKey));
  }
  const std::string& bytes = challenge.value();
  // The signature covers the challenge bytes as received. Base64 is applied afterwards, to the
  // challenge and the signature alike, for the answer only.
  Result<std::string> signature = key->sign(bytes);
  if (!signature) co_return failed(signature.error());
  co_return Outcome(std::in_place,
                    AuthlessCredentials{std::move(anonUserID), foundation::base64Encode(bytes),
                                        foundation::base64Encode(*signature)});
}

// The order protects the stored account: make the key, register it, answer a challenge with it,
// and only then touch the keychain. A failure before that point leaves the old item as it was.
Task<Outcome> AuthlessManager::createLocked(bool setAsideStored) {
  Result<AnonymousKey> key = AnonymousKey::generate();
  if (!key) co_return failed(key.error());
  auto create = backend_->signIn().createAnonUser(key->compressedPublicKey());
  backend::CallOutcome<std::string> id = co_await std::move(create);
  if (!id.ok()) co_return failed(id.error());
  // Without an identifier no challenge could be requested for the account, so it must not be
  // stored.
  if (id.value().empty()) {
    co_return failed(Error("AuthlessManager", "the server created an anonymous user without an identifier"));
  }

  Outcome answered = co_await answerChallenge(key->secret(), id.value());
  if (failureOf(answered)) co_return answered;

  Result<std::string> json = foundation::JsonEncoder().encode(AuthlessAccount{key->secret(), id.value()});
  if (!json) co_return failed(json.error());
  if (setAsideStored) {
    Result<std::filesystem::path> aside = keychain_->setAside(kAuthlessAccountKey);
    // A missing item leaves nothing to preserve and is fine. Any other failure stops here, since
    // the write below would replace an account that has not been kept aside.
    if (!aside && aside.error().code() != keychain::kItemNotFound) co_return failed(aside.error());
    if (aside) {
      log_("The rejected anonymous account's keychain item \"" + std::string(kAuthlessAccountKey) +
               "\" is kept aside as " + aside->string(),
           LogLevel::warning);
    }
  }
  // A failed write is the outcome even though the answer is ready: otherwise the caller would sign
  // in to an account whose key is lost with this call.
  if (auto written = keychain_->setData(kAuthlessAccountKey, *json); !written) co_return failed(written.error());
  co_return answered;
}

}  // namespace zorb::session
