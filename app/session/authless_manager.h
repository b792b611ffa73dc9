// AuthlessManager: the anonymous account: makes it, keeps it in the
// keychain, and proves it owns it by signing a fresh server challenge each
// time credentials are needed.
//
// `fetchCredentials` answers a challenge for the stored account, creating
// and storing an account when there is none. A new account takes the
// stored one's place only when the server definitively rejects it (an RPC
// error of not found, invalid argument, unauthenticated or permission
// denied, or a stored key libsecp256k1 refuses); the rejected item is then
// set aside in the keychain, never overwritten, as the server may be
// another than the one that made it. A network failure, a keychain failure
// or an unreadable item fails the call and leaves the stored account in
// place. An
// item that reads but does not decode is set aside in the keychain (kept for
// inspection, never overwritten) with a warning naming it, and a new account
// is made as if there were none.
//
// Calls are serialised, within the process and across the processes that
// share the keychain (an advisory lock on the item, waited for without
// blocking the executor): a second call waits for the first and then finds
// the account it stored, so a home never gets two accounts. An account the
// server answers without an identifier is never stored.
//
// Every call costs one challenge call (two more for a new account); nothing
// is cached between calls.
//
// Threading: tasks may run on any executor; the calls serialise themselves.
// Ownership: holds the backend it was made with (a later backend restart
// does not change it) and the keychain.
//
//   AuthlessManager manager(backend, keychain, log, clock);
//   auto credentials = co_await manager.fetchCredentials();
#pragma once

#include <memory>
#include <string>

#include "api/backend/zorb_backend.h"
#include "app/session/authless_credentials.h"
#include "app/session/session_error.h"
#include "app/session/session_log.h"
#include "platform/keychain/keychain.h"
#include "platform/runtime/async_mutex.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/task.h"

namespace zorb::session {

inline constexpr std::string_view kAuthlessAccountKey = "authlessAccount";

class AuthlessManager {
 public:
  AuthlessManager(std::shared_ptr<backend::ZorbBackend> backend, std::shared_ptr<keychain::Keychain> keychain,
                  SessionLog log, const runtime::Clock& clock);

  // Credentials of the stored account; see the header comment.
  runtime::Task<SessionOutcome<AuthlessCredentials>> fetchCredentials();
  // A new account, its first challenge answered, stored; its credentials.
  // Nothing is stored when any step fails.
  runtime::Task<SessionOutcome<AuthlessCredentials>> createAccount();
  // Fetches one challenge for the account and signs it with `secret`.
  runtime::Task<SessionOutcome<AuthlessCredentials>> answerChallenge(std::string secret, std::string anonUserID);
  // Sets the stored account aside when it is still `anonUserID` (the server
  // rejected its credentials), so the next call makes a new account. Never
  // fails; what it did is logged.
  runtime::Task<void> setAsideRejectedAccount(std::string anonUserID);

  const std::shared_ptr<backend::ZorbBackend>& backend() const { return backend_; }

 private:
  // The lock across processes, waited for in short sleeps.
  runtime::Task<Result<foundation::FileLock>> lockAcrossProcesses();
  runtime::Task<SessionOutcome<AuthlessCredentials>> fetchLocked();
  // `setAsideStored`: the stored item is set aside (kept, not overwritten)
  // before the new account is written.
  runtime::Task<SessionOutcome<AuthlessCredentials>> createLocked(bool setAsideStored = false);

  std::shared_ptr<backend::ZorbBackend> backend_;
  std::shared_ptr<keychain::Keychain> keychain_;
  SessionLog log_;
  const runtime::Clock& clock_;
  runtime::AsyncMutex mutex_;
};

// Whether a failed challenge means the server will never accept the account.
bool isDefinitiveRejection(const SessionError& error);

}  // namespace zorb::session
