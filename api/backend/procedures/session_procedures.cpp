// Signed-in sessions: sessions from a Google ID token,
// an Apple credential or the social network's OAuth callback, and the web
// sign-in address.
#include <array>

#include "api/backend/backend_channel.h"
#include "api/backend/procedures/call_conversion.h"
#include "api/backend/procedures/sign_in_procedures.h"
#include "auth_frontend/auth_frontend.pb.h"
#include "auth_frontend/auth_frontend_service.zorb.h"
#include "auth_mgmt/account_session.pb.h"
#include "auth_mgmt/account_user.pb.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::backend {

namespace {
// Turns each kind of sign-in proof into a create-session request, and the reply into a
// `SignedInSession` or a typed failure. Missing tokens are caught inside the tracked closure, so
// they end as failed outcomes without a request. `sessionPair` checks every session, also those
// that `sessionFromV2Response` finds in the newer reply. For OAuth, `getAuthUrl` comes first and
// gives the address and cookie; `createSessionV2` then sends the cookie with the state and code.
// The table below serves both directions of the name lookup.
constexpr std::array<std::pair<SignInMethod, std::string_view>, 5> kSignInMethodRawValues{{
    {SignInMethod::email, "email"},
    {SignInMethod::google, "google"},
    {SignInMethod::apple, "apple"},
    {SignInMethod::vane, "vane"},
    {SignInMethod::unrecognized, "unrecognized"},
}};
}  // namespace

// A method without a row reads as "unrecognized", so the result is never empty. The view points at
// a string literal and stays valid for the whole run.
std::string_view signInMethodRawValue(SignInMethod method) {
  for (const auto& [m, raw] : kSignInMethodRawValues) {
    if (m == method) return raw;
  }
  return "unrecognized";
}

// The comparison is exact, so "Google" gives none. The text "unrecognized" is a known row and
// gives that method, not none.
std::optional<SignInMethod> signInMethodFromRawValue(std::string_view raw) {
  for (const auto& [m, text] : kSignInMethodRawValues) {
    if (text == raw) return m;
  }
  return std::nullopt;
}

// Takes a plain int so that a number unknown to this build still lands in the default case. A new
// method needs a case here and a row in the table; without them it shows as unrecognized.
SignInMethod signInMethodFromWire(int wireValue) {
  switch (wireValue) {
    case prod_auth::EMAIL_PASSWORD: return SignInMethod::email;
    case prod_auth::GOOGLE_OAUTH2: return SignInMethod::google;
    case prod_auth::VANE_OAUTH2: return SignInMethod::vane;
    case prod_auth::APPLE_OAUTH2: return SignInMethod::apple;
    default: return SignInMethod::unrecognized;
  }
}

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

// Only the cookie and the presence of the session are checked; the two ids are passed on as they
// came, even when empty.
CallOutcome<SignedInSession> sessionPair(const auth_mgmt::CreateSessionResponse& r) {
  // A session without its cookie would be stored as credentials that sign
  // nothing.
  if (!r.has_session() || r.session_cookie().empty()) {
    return failure<SignedInSession>(models::ZorbAuthError::invalidResponse);
  }
  return ok(SignedInSession{r.session_cookie(), r.session().session_id(), r.session().user_id()});
}

// Lets a closure that must return a task fail without making a call. The error is taken by value
// so that the coroutine owns it until it runs.
template <class T>
runtime::Task<CallOutcome<T>> failed(BackendError error) {
  co_return failure<T>(std::move(error));
}

}  // namespace

runtime::Task<CallOutcome<SignedInSession>> SignInProcedures::createSessionWithIdToken(std::optional<std::string> idToken,
                                                                                 std::string userDescription) {
  // Naming the member inside the `[=]` closure would capture `this`; a local copy of the pointer
  // makes the closure hold the client itself.
  auto client = authFrontend_;
  auto ctx = context_;
  return channel_->tracked<SignedInSession>("create_session", [=](const rpc::Headers& h) {
    if (!idToken) {
      ctx->logLine("Couldn't get id token from " + userDescription, foundation::LogLevel::error);
      return failed<SignedInSession>(models::ZorbAuthError::couldNotGetGoogleIdentityToken);
    }
    auth_frontend::CreateSessionRequest request;
    // `sessionPair` can give only a session or a failure, so this path has no place for a reply
    // about a duplicate email. `createSessionV2` is the one that lets its caller ask for the
    // prompt.
    request.set_prompt_on_duplicate_email(false);
    auto* token = request.mutable_credentials()->mutable_id_token();
    token->set_provider(auth_mgmt::GOOGLE_IOS);
    token->set_identity_token(*idToken);
    return convertCall<SignedInSession>(client->createSession(request, h), sessionPair);
  });
}

runtime::Task<CallOutcome<SignedInSession>> SignInProcedures::createSessionWithIdentityToken(AppleCredential credential) {
  auto client = authFrontend_;
  auto ctx = context_;
  return channel_->tracked<SignedInSession>("create_session", [=](const rpc::Headers& h) {
    // The token goes into a protobuf string field, which must hold valid UTF-8, so other bytes are
    // turned away before the request is built.
    if (!credential.identityToken || !foundation::isValidUtf8(*credential.identityToken)) {
      ctx->logLine("Couldn't get identity token from " + credential.description, foundation::LogLevel::error);
      return failed<SignedInSession>(models::ZorbAuthError::couldNotGetAppleIdentityToken);
    }
    auth_frontend::CreateSessionRequest request;
    request.set_prompt_on_duplicate_email(false);
    auto* apple = request.mutable_credentials()->mutable_apple();
    apple->set_identity_token(*credential.identityToken);
    apple->set_user_id(credential.user);
    // Name and email are sent together or not at all; a missing half of the name goes as an empty
    // string. Apple gives them only when a user first authorizes the app, so later sign-ins
    // normally skip this block.
    if (credential.hasFullName && credential.email) {
      apple->set_given_name(credential.givenName.value_or(""));
      apple->set_family_name(credential.familyName.value_or(""));
      apple->set_email(*credential.email);
    }
    return convertCall<SignedInSession>(client->createSession(request, h), sessionPair);
  });
}

// A session takes precedence: if it is present but lacks its cookie, the result is
// `invalidResponse` and the sign-in methods are not looked at.
CallOutcome<SignedInSession> sessionFromV2Response(const auth_mgmt::CreateSessionV2Response& r) {
  if (r.has_session()) return sessionPair(r.session());
  if (r.has_existing_email_sign_in_methods()) {
    const auto& existing = r.existing_email_sign_in_methods();
    // Only the first method counts.
    if (!existing.sign_in_methods().empty() && existing.has_oauth_data_token()) {
      return failure<SignedInSession>(AccountWithSameEmailExists{
          existing.oauth_data_token(), signInMethodFromWire(existing.sign_in_methods(0))});
    }
  }
  return failure<SignedInSession>(models::ZorbAuthError::invalidResponse);
}

runtime::Task<CallOutcome<SignedInSession>> SignInProcedures::createSessionV2(std::string state, std::string code,
                                                                       std::string oauth2Cookie,
                                                                       bool promptOnDuplicateEmail,
                                                                       std::optional<std::string> oauthDataToken) {
  auto client = authFrontend_;
  return channel_->tracked<SignedInSession>("create_session", [=](const rpc::Headers& h) {
    auth_frontend::CreateSessionRequest request;
    auto* credentials = request.mutable_credentials();
    // A data token, such as the one carried by `AccountWithSameEmailExists`, replaces the OAuth
    // credentials: state, code and cookie are then not sent. An empty token counts as none.
    if (oauthDataToken && !oauthDataToken->empty()) {
      credentials->mutable_oauth_data_token()->set_oauth_data_token(*oauthDataToken);
    } else {
      auto* oauth = credentials->mutable_oauth();
      oauth->set_state(state);
      oauth->set_code(code);
      oauth->set_oauth2_cookie(oauth2Cookie);
    }
    request.set_prompt_on_duplicate_email(promptOnDuplicateEmail);
    return convertCall<SignedInSession>(client->createSessionV2(request, h), sessionFromV2Response);
  });
}

runtime::Task<CallOutcome<AuthRequest>> SignInProcedures::getAuthUrl(OAuthProvider provider) {
  auto client = authFrontend_;
  // The system returns the browser to the app only through a scheme the app has declared, so the
  // address is taken from its declared types.
  const std::string redirect = oauthRedirectURL(declaredURLTypes_);
  return channel_->tracked<AuthRequest>("get_auth_url", [client, provider, redirect](const rpc::Headers& h) {
    auth_mgmt::GetAuthUrlRequest request;
    // Converted by number, not by name: the values of `OAuthProvider` must stay equal to those of
    // the wire enum, or the address of another provider is requested.
    request.set_provider(static_cast<auth_mgmt::OAuth2Provider>(static_cast<int>(provider)));
    request.set_redirect_url(redirect);
    return convertCall<AuthRequest>(client->getAuthUrl(request, h), [](const auth_mgmt::GetAuthUrlResponse& r) {
      return ok(AuthRequest{r.auth_url(), r.oauth2_cookie()});
    });
  });
}

}  // namespace zorb::backend
