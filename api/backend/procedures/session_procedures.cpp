// Sign-in session procedures of ZorbBackend: sessions from a Google ID token
// or an Apple credential, and the web sign-in address.
#include "api/backend/procedures/call_conversion.h"
#include "api/backend/zorb_backend.h"
#include "auth_mgmt/account_session.pb.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::backend {

std::string oauthRedirectURL(const std::vector<DeclaredURLType>& types) {
  for (const auto& t : types) {
    if (!t.name) continue;
    if (*t.name != "orda_zorb_oauth") continue;
    if (t.schemes.empty()) break;
    return t.schemes.front() + "://oauth";
  }
  return "orda-zorb://oauth";
}

namespace {

CallOutcome<SignedInSession> sessionPair(const auth_mgmt::CreateSessionResponse& r) {
  if (!r.has_session()) return failure<SignedInSession>(models::ZorbAuthError::invalidResponse);
  return ok(SignedInSession{r.session_cookie(), r.session().session_id(), r.session().user_id()});
}

template <class T>
runtime::Task<CallOutcome<T>> failed(BackendError error) {
  co_return failure<T>(std::move(error));
}

}  // namespace

runtime::Task<CallOutcome<SignedInSession>> ZorbBackend::createSessionWithIdToken(std::optional<std::string> idToken,
                                                                                 std::string userDescription) {
  auto client = authFrontend_;
  auto ctx = context_;
  return tracked<SignedInSession>("create_session", [=](const rpc::Headers& h) {
    if (!idToken) {
      ctx->logLine("Couldn't get id token from " + userDescription, telemetry::LogLevel::error);
      return failed<SignedInSession>(models::ZorbAuthError::couldNotGetGoogleIdentityToken);
    }
    auth_frontend::CreateSessionRequest request;
    request.set_prompt_on_duplicate_email(false);
    auto* token = request.mutable_credentials()->mutable_id_token();
    token->set_provider(auth_mgmt::GOOGLE_IOS);
    token->set_identity_token(*idToken);
    return convertCall<SignedInSession>(client->createSession(request, h), sessionPair);
  });
}

runtime::Task<CallOutcome<SignedInSession>> ZorbBackend::createSessionWithIdentityToken(AppleCredential credential) {
  auto client = authFrontend_;
  auto ctx = context_;
  return tracked<SignedInSession>("create_session", [=](const rpc::Headers& h) {
    if (!credential.identityToken || !foundation::isValidUtf8(*credential.identityToken)) {
      ctx->logLine("Couldn't get identity token from " + credential.description, telemetry::LogLevel::error);
      return failed<SignedInSession>(models::ZorbAuthError::couldNotGetAppleIdentityToken);
    }
    auth_frontend::CreateSessionRequest request;
    request.set_prompt_on_duplicate_email(false);
    auto* apple = request.mutable_credentials()->mutable_apple();
    apple->set_identity_token(*credential.identityToken);
    apple->set_user_id(credential.user);
    if (credential.hasFullName && credential.email) {
      apple->set_given_name(credential.givenName.value_or(""));
      apple->set_family_name(credential.familyName.value_or(""));
      apple->set_email(*credential.email);
    }
    return convertCall<SignedInSession>(client->createSession(request, h), sessionPair);
  });
}

runtime::Task<CallOutcome<AuthRequest>> ZorbBackend::getAuthUrl(OAuthProvider provider) {
  auto client = authFrontend_;
  const std::string redirect = oauthRedirectURL(declaredURLTypes_);
  return tracked<AuthRequest>("get_auth_url", [client, provider, redirect](const rpc::Headers& h) {
    auth_mgmt::GetAuthUrlRequest request;
    request.set_provider(static_cast<auth_mgmt::OAuth2Provider>(static_cast<int>(provider)));
    request.set_redirect_url(redirect);
    return convertCall<AuthRequest>(client->getAuthUrl(request, h), [](const auth_mgmt::GetAuthUrlResponse& r) {
      return ok(AuthRequest{r.auth_url(), r.oauth2_cookie()});
    });
  });
}

}  // namespace zorb::backend
