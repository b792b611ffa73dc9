/*
 * Finds the caller behind each request and answers the account procedures out of the
 * AccountRegistry. findCaller turns the headers into a Caller or a ready failure; resolveCaller
 * offers its strict form to other procedures, and the forCaller wrapper puts it in front of a
 * handler together with the account states that handler tolerates. The session-creating procedures
 * and GetAuthUrl are routed without the wrapper, so they need no credentials in the headers. An
 * OAuth sign-in runs GetAuthUrl, then CreateSessionV2, and CreateSessionV2 once more with a data
 * token when the address is taken. Handlers keep nothing between calls; what lasts is in the
 * registry.
 */
#include "tools/devbackend/account_routes.h"

#include <google/protobuf/empty.pb.h>
#include <google/protobuf/util/time_util.h>

#include "auth_frontend/auth_frontend.pb.h"
#include "auth_mgmt/account_user.pb.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::devbackend {

using google::protobuf::Empty;
using grpc::StatusCode;

namespace {

// The cookie doubles as the mark of a signed-in session: forCaller tests it for emptiness, and the
// second-factor handlers pass it back to the registry, because a verification belongs to one
// session and not to the user.
struct Caller {
  std::string userId;
  std::string cookie;  // empty for an anonymous user
};

// Which account states a procedure accepts besides good standing.
struct Tolerates {
  // Each flag lifts one refusal in findCaller and leaves the other two in force. It permits the
  // state without requiring it, so a handler that needs the state must test for it itself, as
  // RestoreDeletedUser does.
  bool pendingSecondFactor = false;
  bool deleted = false;
  bool unconfirmedEmail = false;
};

// A session cookie settles the outcome alone: when it is present but unknown the call fails, and
// the anonymous headers are not tried as a fallback. Without a cookie the signed challenge
// decides, and the tolerated states play no part, since they are read from a session only.
std::variant<Caller, CallPlan> findCaller(const AccountRegistry& accounts, const AnonUserRegistry& anonUsers,
                                          const CallInfo& info, Tolerates tolerates = {}) {
  using R = std::variant<Caller, CallPlan>;
  auto refuse = [](const char* message) {
    return R(CallPlan::failure(StatusCode::PERMISSION_DENIED, message));
  };
  if (auto cookie = sessionCookieOf(info.headers)) {
    auto state = accounts.session(*cookie);
    if (!state) {
      return R(CallPlan::failure(StatusCode::UNAUTHENTICATED, "unauthenticated: unknown session"));
    }
    // The checks run in this order and the first state that is not tolerated names the refusal.
    // The message is what tells the three apart, as they share one status code, so its text is
    // part of what clients depend on.
    if (state->secondFactorPending && !tolerates.pendingSecondFactor) return refuse("account:second-factor-needed");
    if (state->deleted && !tolerates.deleted) return refuse("account:deleted-user");
    if (!state->emailConfirmed && !tolerates.unconfirmedEmail) return refuse("account:unconfirmed-email");
    return Caller{state->userId, *cookie};
  }
  auto verified = anonUsers.verify(info.headers);
  if (verified.ok()) return Caller{verified.value(), ""};
  return R(CallPlan::failure(StatusCode::UNAUTHENTICATED, "unauthenticated: " + verified.error().message()));
}

// The e-mail address a development identity text stands for: the text itself
// when it is one, else an address under `domain`.
std::string emailOf(const std::string& text, const std::string& domain) {
  if (text.find('@') != std::string::npos) return text;
  return text + "@" + domain;
}

// Takes the issued session by value so that both parts can be moved into the reply. It fits
// CreateSession only: the V2 response nests the session one level deeper and fills it in place.
CallPlan sessionReply(AccountRegistry::IssuedSession issued) {
  auth_mgmt::CreateSessionResponse r;
  *r.mutable_session() = std::move(issued.session);
  r.set_session_cookie(std::move(issued.cookie));
  return CallPlan::reply(r);
}

}  // namespace

// Uses the default Tolerates, so all three account states are refused. The cookie is dropped,
// which lets other procedures treat signed-in and anonymous callers alike by user id.
std::variant<std::string, CallPlan> resolveCaller(const AccountRegistry& accounts,
                                                  const AnonUserRegistry& anonUsers, const CallInfo& info) {
  auto who = findCaller(accounts, anonUsers, info);
  if (auto* failed = std::get_if<CallPlan>(&who)) return std::move(*failed);
  return std::get<Caller>(who).userId;
}

void addAccountRoutes(CallRouter& router, AccountRegistry& accounts, const AnonUserRegistry& anonUsers) {
  const std::string auth = "/auth_frontend.AuthFrontend/";
  // The handlers run after this function has returned, so they copy these pointers; both
  // registries must live as long as the router can still call a handler.
  AccountRegistry* reg = &accounts;
  const AnonUserRegistry* anon = &anonUsers;

  // Runs `fn(request, caller)` for a caller the procedure accepts.
  auto forCaller = [reg, anon](Tolerates tolerates, bool signedInOnly, auto fn) {
    // The request type is left open so that one wrapper serves procedures with different requests.
    // Everything it needs is captured by value, because the locals of addAccountRoutes are gone
    // when a call arrives.
    return [reg, anon, tolerates, signedInOnly, fn](const auto& request, const CallInfo& info) -> CallPlan {
      auto who = findCaller(*reg, *anon, info, tolerates);
      if (auto* failed = std::get_if<CallPlan>(&who)) return std::move(*failed);
      const Caller& caller = std::get<Caller>(who);
      // An anonymous caller passes findCaller with an empty cookie, so this test is what keeps one
      // away from deletion, restoration and the second-factor calls. The caller is known here,
      // hence a failed precondition and not an authentication failure.
      if (signedInOnly && caller.cookie.empty()) {
        return CallPlan::failure(StatusCode::FAILED_PRECONDITION, "anonymous users have no account");
      }
      return fn(request, caller);
    };
  };

  // The wrapper gives the whole answer: an empty reply means the caller is in good standing, and
  // otherwise the refusal itself tells the client which state it is in.
  router.route<Empty>(auth + "GetAuthStatus",
                      forCaller(Tolerates{}, false, [](const Empty&, const Caller&) { return CallPlan::reply(Empty()); }));
  // The record is readable while the account waits for its address to be
  // confirmed or for its restoration: the recovery steps show the address
  // and the deletion time it holds.
  router.route<Empty>(auth + "GetUser", forCaller(Tolerates{.deleted = true, .unconfirmedEmail = true}, false,
                                                  [reg](const Empty&, const Caller& c) {
                                                    // An id without a record gets a new anonymous one
                                                    // here, so this read can also change the registry.
                                                    return CallPlan::reply(reg->user(c.userId));
                                                  }));

  // Sessions. Development identity providers trust the token they are given.
  router.route<auth_frontend::CreateSessionRequest>(
      auth + "CreateSession", [reg](const auth_frontend::CreateSessionRequest& req, const CallInfo&) {
        const auto& credentials = req.credentials();
        if (credentials.has_id_token()) {
          const auto& token = credentials.id_token();
          // Both provider values lead to the same kind of key below, so one token reaches one
          // account whichever of the two sent it.
          if (token.provider() != auth_mgmt::GOOGLE_IOS && token.provider() != auth_mgmt::GOOGLE) {
            return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "unsupported identity provider");
          }
          if (token.identity_token().empty()) {
            return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "identity_token is empty");
          }
          return sessionReply(reg->signIn({"google:" + token.identity_token(), prod_auth::GOOGLE_OAUTH2,
                                           emailOf(token.identity_token(), "google.dev.invalid"),
                                           token.given_name(), token.family_name()}));
        }
        if (credentials.has_apple()) {
          const auto& apple = credentials.apple();
          // The identity token has only to be present. The account is keyed by user_id, so a
          // different token with the same user id reaches the same account.
          if (apple.identity_token().empty() || apple.user_id().empty()) {
            return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "identity_token and user_id are required");
          }
          const std::string email = apple.email().empty() ? emailOf(apple.user_id(), "privaterelay.dev.invalid")
                                                          : apple.email();
          return sessionReply(reg->signIn({"apple:" + apple.user_id(), prod_auth::APPLE_OAUTH2, email,
                                           apple.given_name(), apple.family_name()}));
        }
        return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "unsupported credentials");
      });

  // Answers with a session, or with the sign-in method already in use for the address. In the
  // second case no session is issued: the client gets a data token and may call again with that
  // token alone to create the account all the same.
  router.route<auth_frontend::CreateSessionRequest>(
      auth + "CreateSessionV2", [reg](const auth_frontend::CreateSessionRequest& req, const CallInfo&) {
        const auto& credentials = req.credentials();
        auth_mgmt::CreateSessionV2Response r;
        if (credentials.has_oauth_data_token()) {
          // The token stands for the identity kept when it was issued, so no state, cookie or code
          // is needed again. The conflict check is skipped on purpose of the token; repeating it
          // would only send the client back to the same prompt.
          auto identity = reg->redeemDataToken(credentials.oauth_data_token().oauth_data_token());
          if (!identity) return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "unknown oauth data token");
          auto issued = reg->signIn(*identity);
          *r.mutable_session()->mutable_session() = std::move(issued.session);
          r.mutable_session()->set_session_cookie(std::move(issued.cookie));
          return CallPlan::reply(r);
        }
        if (!credentials.has_oauth()) return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "unsupported credentials");
        const auto& oauth = credentials.oauth();
        // The cookie and state GetAuthUrl issued must come back together, once.
        if (!reg->finishOAuth(oauth.oauth2_cookie(), oauth.state())) {
          return CallPlan::failure(StatusCode::PERMISSION_DENIED, "oauth state does not match its cookie");
        }
        // The state and cookie are already spent at this point, so a call refused for an empty
        // code has to start over with GetAuthUrl.
        if (oauth.code().empty()) return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "code is empty");
        SignInIdentity identity{"vane:" + oauth.code(), prod_auth::VANE_OAUTH2,
                                emailOf(oauth.code(), "vane.dev.invalid"), "", ""};
        if (req.prompt_on_duplicate_email()) {
          // An identity that already has an account reports no conflict, so a returning user is
          // not prompted. When the client did not ask for the prompt, the sign-in goes ahead even
          // if the address is taken.
          if (auto method = reg->conflictingMethod(identity)) {
            auto* existing = r.mutable_existing_email_sign_in_methods();
            existing->add_sign_in_methods(*method);
            existing->set_oauth_data_token(reg->issueDataToken(identity));
            return CallPlan::reply(r);
          }
        }
        auto issued = reg->signIn(identity);
        *r.mutable_session()->mutable_session() = std::move(issued.session);
        r.mutable_session()->set_session_cookie(std::move(issued.cookie));
        return CallPlan::reply(r);
      });

  router.route<auth_mgmt::GetAuthUrlRequest>(
      auth + "GetAuthUrl", [reg](const auth_mgmt::GetAuthUrlRequest& req, const CallInfo&) {
        if (req.redirect_url().empty()) return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "redirect_url is empty");
        // The pair is split on purpose of the later check: the state travels through the URL and
        // the cookie goes straight to the client, and finishOAuth wants both.
        auto start = reg->startOAuth();
        const auto& unreserved = foundation::UrlCharacterSet::unreserved();
        auth_mgmt::GetAuthUrlResponse r;
        // The redirect URL comes from the client and may hold characters such as '&', which would
        // end the parameter early; encoded, '&' becomes "%26". The provider is written as its enum
        // number.
        r.set_auth_url("https://127.0.0.1/oauth2/authorize?response_type=code&client_id=zorb-dev&state=" +
                       start.state + "&scope=users.read&code_challenge=dev&code_challenge_method=S256" +
                       "&redirect_uri=" + foundation::percentEncode(req.redirect_url(), unreserved) +
                       "&provider=" + std::to_string(static_cast<int>(req.provider())));
        r.set_oauth2_cookie(start.cookie);
        return CallPlan::reply(r);
      });

  // The account record. Anonymous users keep names, a birth date and a
  // picture too.
  router.route<auth_mgmt::EditUserRequest>(
      auth + "EditUser", forCaller(Tolerates{}, false, [reg](const auth_mgmt::EditUserRequest& req, const Caller& c) {
        // The whole mask is checked before anything is written, so a mask of "given_name" and
        // "email" is refused with the given name unchanged.
        for (const auto& path : req.field_mask().paths()) {
          if (path != "given_name" && path != "family_name") {
            return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "field cannot be edited: " + path);
          }
        }
        // The callback runs under the registry's lock, so it must touch only the record and not
        // call the registry again, which would block on the same mutex.
        return CallPlan::reply(reg->update(c.userId, [&req](prod_auth::User& u) {
          for (const auto& path : req.field_mask().paths()) {
            // The mask decides what is written, not the values: a masked name that is empty in the
            // request clears the stored one, and an unmasked name is ignored.
            if (path == "given_name") u.set_given_name(req.user().given_name());
            if (path == "family_name") u.set_family_name(req.user().family_name());
          }
        }));
      }));
  router.route<auth_mgmt::SetBirthDateRequest>(
      auth + "SetBirthDate",
      forCaller(Tolerates{}, false, [reg](const auth_mgmt::SetBirthDateRequest& req, const Caller& c) {
        // Copying an absent date would store a present but empty one, so absence is refused.
        if (!req.has_birth_date()) return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "birth_date is missing");
        reg->update(c.userId, [&req](prod_auth::User& u) { *u.mutable_birth_date() = req.birth_date(); });
        return CallPlan::reply(Empty());
      }));
  router.route<auth_mgmt::UpdateProfileImageRequest>(
      auth + "UpdateProfileImage",
      forCaller(Tolerates{}, false, [reg](const auth_mgmt::UpdateProfileImageRequest& req, const Caller& c) {
        if (req.profile_image().empty()) {
          return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "profile_image is empty");
        }
        const std::string key = reg->newAssetKey(c.userId);
        reg->update(c.userId, [&key](prod_auth::User& u) { u.set_profile_image("devbackend://assets/" + key); });
        auth_mgmt::UpdateProfileImageResponse r;
        r.set_asset_key(key);
        return CallPlan::reply(r);
      }));

  // Deletion is not tolerated here, so an account already deleted is refused and a repeated call
  // cannot move its deletion time.
  router.route<Empty>(auth + "SoftDeleteUser", forCaller(Tolerates{}, true, [reg](const Empty&, const Caller& c) {
                        reg->setDeleted(c.userId, true);
                        return CallPlan::reply(Empty());
                      }));
  router.route<Empty>(auth + "RestoreDeletedUser",
                      forCaller(Tolerates{.deleted = true}, true, [reg](const Empty&, const Caller& c) {
                        // The wrapper also lets accounts through that were never deleted, so the
                        // deletion time tells whether there is anything to restore.
                        if (!reg->user(c.userId).has_delete_time()) {
                          return CallPlan::failure(StatusCode::FAILED_PRECONDITION, "account is not deleted");
                        }
                        reg->setDeleted(c.userId, false);
                        return CallPlan::reply(Empty());
                      }));

  // Second-factor verification of a signed-in session.
  const Tolerates pending{.pendingSecondFactor = true};
  // A session that is already verified may list its devices too; an account without devices gets
  // an empty list.
  router.route<Empty>(auth + "ListMfaDevices", forCaller(pending, true, [reg](const Empty&, const Caller& c) {
                        auth_mgmt::ListMfaDevicesResponse r;
                        for (auto& d : reg->devices(c.userId)) *r.add_devices() = d;
                        return CallPlan::reply(r);
                      }));
  router.route<auth_mgmt::StartMfaVerificationRequest>(
      auth + "StartMfaVerification",
      forCaller(pending, true, [reg](const auth_mgmt::StartMfaVerificationRequest& req, const Caller& c) {
        if (req.domain().empty()) return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "domain is empty");
        // The verification is tied to the cookie, so finishing it needs the same session. A string
        // in the result is the reason for failure and becomes the NOT_FOUND message.
        auto started = reg->startVerification(c.cookie, req.multi_factor_device_id(), req.domain());
        if (auto* why = std::get_if<std::string>(&started)) return CallPlan::failure(StatusCode::NOT_FOUND, *why);
        auth_mgmt::StartMfaVerificationResponse r;
        const auto& challenge = std::get<AccountRegistry::Started>(started).webAuthnChallenge;
        if (challenge) {
          r.set_web_authn_challenge(*challenge);
        } else {
          // There is nothing to fill in, but the mutable call marks the field as present, which
          // lets the client tell a one-time password from a security key.
          r.mutable_topt_challenge();
        }
        return CallPlan::reply(r);
      }));
  router.route<auth_mgmt::FinishMfaVerificationRequest>(
      auth + "FinishMfaVerification",
      forCaller(pending, true, [reg](const auth_mgmt::FinishMfaVerificationRequest& req, const Caller& c) {
        // Both answers are handed over as they came, since the registry knows which device the
        // session started with. Success changes the session behind the same cookie, so the client
        // goes on using it.
        if (!reg->finishVerification(c.cookie, req.otp(), req.public_key_json())) {
          return CallPlan::failure(StatusCode::PERMISSION_DENIED, "second factor rejected");
        }
        return CallPlan::reply(Empty());
      }));
}

}  // namespace zorb::devbackend
