// SignInProcedures: the backend's sign-in and session procedures: the status
// check of the current credentials, anonymous accounts and their challenge,
// signed-in sessions from Google, Apple or the social network's OAuth
// callback, and the web sign-in address.
//
// Every remote operation sends a copy of the session headers with a fresh
// "x-orda-request-id" and runs through the tracked call; failures come back
// as `CallOutcome` values.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; a started call keeps its transport alive.
//
//   CallOutcome<std::string> id = co_await backend->signIn().createAnonUser(publicKey);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/backend/auth_status.h"
#include "api/backend/call_outcome.h"
#include "api/backend/sign_in_types.h"
#include "platform/runtime/task.h"

namespace auth_frontend {
class AuthFrontendClient;
}  // namespace auth_frontend
namespace auth_mgmt {
class CreateSessionV2Response;
}  // namespace auth_mgmt

namespace zorb::backend {

class BackendChannel;
class BackendContext;

// The session of a V2 sign-in reply: its session pair, the existing account's
// conflict (a non-empty method list and a data token), or `invalidResponse`.
CallOutcome<SignedInSession> sessionFromV2Response(const auth_mgmt::CreateSessionV2Response& response);

class SignInProcedures {
 public:
  // `declaredURLTypes` give the OAuth redirect address.
  SignInProcedures(std::shared_ptr<BackendChannel> channel, std::vector<DeclaredURLType> declaredURLTypes);

  // The status check never fails: a failure becomes recoverable (second
  // factor, unconfirmed e-mail, deleted account, lost connection) or
  // rejected.
  runtime::Task<AuthStatus> getAuthStatus();
  runtime::Task<CallOutcome<std::string>> createAnonUser(std::string userPublicKey);
  runtime::Task<CallOutcome<std::string>> createAnonUserChallenge(std::string anonUserID);
  // Signed-in sessions. A missing Google token, or an Apple token that is
  // absent or not UTF-8, fails with the matching sign-in error before anything
  // is sent; a reply without a session fails with `invalidResponse`.
  runtime::Task<CallOutcome<SignedInSession>> createSessionWithIdToken(std::optional<std::string> idToken,
                                                                       std::string userDescription);
  runtime::Task<CallOutcome<SignedInSession>> createSessionWithIdentityToken(AppleCredential credential);
  // A session from the social network's OAuth callback, or, when
  // `oauthDataToken` is given and not empty, from that token alone. An e-mail
  // address that belongs to an account of another method fails with
  // `AccountWithSameEmailExists`; a reply with neither a session nor a usable
  // conflict fails with `invalidResponse`.
  runtime::Task<CallOutcome<SignedInSession>> createSessionV2(std::string state, std::string code,
                                                              std::string oauth2Cookie, bool promptOnDuplicateEmail,
                                                              std::optional<std::string> oauthDataToken);
  runtime::Task<CallOutcome<AuthRequest>> getAuthUrl(OAuthProvider provider);

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<BackendContext> context_;
  std::shared_ptr<auth_frontend::AuthFrontendClient> authFrontend_;
  std::vector<DeclaredURLType> declaredURLTypes_;
};

}  // namespace zorb::backend
