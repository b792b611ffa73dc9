#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"
#include "api/backend/recorded_event.h"
#include "auth_mgmt/account_user.pb.h"
#include "tools/devbackend/anon_key.h"

namespace zorb::backend {
namespace {

using testing::run;
using SessionProcedures = testing::BackendFixture;

TEST(OAuthRedirectTest, FirstSchemeOfTheDeclaredOAuthType) {
  static const struct {
    std::vector<DeclaredURLType> types;
    const char* url;
  } cases[] = {
      {{}, "orda-zorb://oauth"},
      {{{std::nullopt, {"x"}}, {"other", {"y"}}, {"orda_zorb_oauth", {"zorb-a", "zorb-b"}}}, "zorb-a://oauth"},
      {{{"orda_zorb_oauth", {}}, {"orda_zorb_oauth", {"late"}}}, "orda-zorb://oauth"},  // the first match decides
  };
  for (const auto& c : cases) EXPECT_EQ(oauthRedirectURL(c.types), c.url);
}

TEST_F(SessionProcedures, MissingTokensFailThroughTheWrapperBeforeAnythingIsSent) {
  auto backend = makeBackend();
  auto google = run(backend->signIn().createSessionWithIdToken(std::nullopt, "GIDGoogleUser"));
  ASSERT_FALSE(google.ok());
  EXPECT_EQ(std::get<models::ZorbAuthError>(google.error()), models::ZorbAuthError::couldNotGetGoogleIdentityToken);
  EXPECT_TRUE(context_->hasLine("Couldn't get id token from GIDGoogleUser"));

  AppleCredential apple{.identityToken = std::string("\xff\xfe"), .user = "u", .description = "ASAuthorization"};
  auto applied = run(backend->signIn().createSessionWithIdentityToken(apple));
  ASSERT_FALSE(applied.ok());
  EXPECT_EQ(std::get<models::ZorbAuthError>(applied.error()), models::ZorbAuthError::couldNotGetAppleIdentityToken);

  auto e = context_->event("create_session_error");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->properties["readableDescription"], "Could not get Google Identity Token.");
  EXPECT_FALSE(e->properties.contains("errorCode"));  // not an RPC error
}

TEST(SignInMethodTest, WireMethodsAndRawValues) {
  static const struct {
    int wire;
    SignInMethod method;
  } cases[] = {{prod_auth::UNSPECIFIED, SignInMethod::unrecognized}, {prod_auth::EMAIL_PASSWORD, SignInMethod::email},
               {prod_auth::GOOGLE_OAUTH2, SignInMethod::google},     {prod_auth::VANE_OAUTH2, SignInMethod::vane},
               {prod_auth::APPLE_OAUTH2, SignInMethod::apple},       {prod_auth::SSO, SignInMethod::unrecognized},
               {42, SignInMethod::unrecognized}};
  for (const auto& c : cases) EXPECT_EQ(signInMethodFromWire(c.wire), c.method) << c.wire;
  EXPECT_EQ(signInMethodFromRawValue("apple"), SignInMethod::apple);
  EXPECT_EQ(signInMethodFromRawValue("Apple"), std::nullopt);
  EXPECT_EQ(signInMethodRawValue(SignInMethod::vane), "vane");
}

TEST(SignInMethodTest, V2RepliesGiveTheSessionTheConflictOrAnInvalidResponse) {
  auth_mgmt::CreateSessionV2Response withSession;
  withSession.mutable_session()->set_session_cookie("c");  // no session record inside
  auth_mgmt::CreateSessionV2Response withoutCookie;
  withoutCookie.mutable_session()->mutable_session()->set_session_id("s1");
  auth_mgmt::CreateSessionV2Response conflict;
  conflict.mutable_existing_email_sign_in_methods()->add_sign_in_methods(prod_auth::SSO);
  conflict.mutable_existing_email_sign_in_methods()->add_sign_in_methods(prod_auth::EMAIL_PASSWORD);
  conflict.mutable_existing_email_sign_in_methods()->set_oauth_data_token("tok");
  auth_mgmt::CreateSessionV2Response noToken;
  noToken.mutable_existing_email_sign_in_methods()->add_sign_in_methods(prod_auth::GOOGLE_OAUTH2);
  auth_mgmt::CreateSessionV2Response noMethods;
  noMethods.mutable_existing_email_sign_in_methods()->set_oauth_data_token("tok");

  static const auto invalid = BackendError(models::ZorbAuthError::invalidResponse);
  const struct {
    const char* name;
    auth_mgmt::CreateSessionV2Response reply;
    BackendError error;
  } cases[] = {
      {"session without a record", withSession, invalid},
      {"session without a cookie", withoutCookie, invalid},
      {"first method only", conflict, AccountWithSameEmailExists{"tok", SignInMethod::unrecognized}},
      {"conflict without a token", noToken, invalid},
      {"conflict without methods", noMethods, invalid},
      {"no case", auth_mgmt::CreateSessionV2Response(), invalid},
  };
  for (const auto& c : cases) {
    auto outcome = sessionFromV2Response(c.reply);
    ASSERT_FALSE(outcome.ok()) << c.name;
    EXPECT_EQ(outcome.error(), c.error) << c.name;
  }

  auth_mgmt::CreateSessionV2Response ok;
  ok.mutable_session()->set_session_cookie("c");
  ok.mutable_session()->mutable_session()->set_session_id("s1");
  auto session = sessionFromV2Response(ok);
  ASSERT_TRUE(session.ok());
  EXPECT_EQ(session.value(), (SignedInSession{"c", "s1", ""}));
}

TEST_F(SessionProcedures, RepliesThatLeaveWhatTheAppNeedsEmptyFail) {
  // The server answers every call with an empty message and ok.
  auto backend = makeBackend();
  signIn(*backend);
  backend->setHeaders({{"x-devbackend-fault", "empty"}});
  auto id = run(backend->signIn().createAnonUser(testing::AnonKey().publicKey()));
  auto challenge = run(backend->signIn().createAnonUserChallenge("anon-1"));
  auto conversation = run(backend->conversations().createConversation("", false));
  const CallOutcome<std::string>* texts[] = {&id, &challenge, &conversation};
  for (const auto* outcome : texts) {
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(std::get<rpc::RpcError>(outcome->error()).code, rpc::Code::internal);
    EXPECT_NE(std::get<rpc::RpcError>(outcome->error()).message->find(" empty"), std::string::npos);
  }
  auto session = run(backend->signIn().createSessionWithIdToken("ann@example.com", "user"));
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(std::get<models::ZorbAuthError>(session.error()), models::ZorbAuthError::invalidResponse);
}

// The value of query item `name` in `url`.
std::string queryItem(const std::string& url, const std::string& name) {
  const std::size_t at = url.find("&" + name + "=") != std::string::npos ? url.find("&" + name + "=") + 1
                                                                          : url.find("?" + name + "=") + 1;
  const std::size_t start = at + name.size() + 1;
  return url.substr(start, url.find('&', start) - start);
}

TEST_F(SessionProcedures, SignedInSessionsFromEachProviderAuthenticateLaterCalls) {
  auto backend = makeBackend();
  signInWithGoogle(*backend, "ann@example.com");
  EXPECT_EQ(run(backend->signIn().getAuthStatus()).kind, AuthStatus::Kind::accepted);
  auto google = run(backend->account().getUser());
  ASSERT_TRUE(google.ok());
  EXPECT_EQ(google.value().email, "ann@example.com");

  // Apple: the names and e-mail travel only together.
  AppleCredential apple{.identityToken = std::string("apple-token"), .user = "001.ann", .hasFullName = true,
                        .givenName = std::nullopt, .familyName = "Lee", .email = "ann@icloud.example"};
  auto appleSession = run(backend->signIn().createSessionWithIdentityToken(apple));
  ASSERT_TRUE(appleSession.ok());
  EXPECT_FALSE(appleSession.value().sessionCookie.empty());
  useSession(*backend, appleSession.value());
  auto profile = run(backend->account().getUser()).value();
  EXPECT_EQ(profile.email, "ann@icloud.example");
  EXPECT_EQ(profile.givenName, "");
  EXPECT_EQ(profile.familyName, "Lee");

  // The social network: the OAuth cookie and state that GetAuthUrl issued.
  auto request = run(backend->signIn().getAuthUrl(OAuthProvider::vaneIOS)).value();
  const std::string state = queryItem(request.authURL, "state");
  EXPECT_EQ(queryItem(request.authURL, "redirect_uri"), "orda-zorb%3A%2F%2Foauth");
  auto forged = run(backend->signIn().createSessionV2("forged", "carl", request.oauth2Cookie, true, std::nullopt));
  ASSERT_FALSE(forged.ok());
  EXPECT_EQ(std::get<rpc::RpcError>(forged.error()).code, rpc::Code::permissionDenied);
  request = run(backend->signIn().getAuthUrl(OAuthProvider::vaneIOS)).value();
  auto vane = run(backend->signIn().createSessionV2(queryItem(request.authURL, "state"), "carl", request.oauth2Cookie, true,
                                           std::string()));  // an empty data token sends the OAuth answer
  ASSERT_TRUE(vane.ok());
  EXPECT_FALSE(vane.value().userID.empty());
}

TEST_F(SessionProcedures, AnAddressTakenByAnotherMethodFailsWithThatMethodAndItsTokenSignsInAnyway) {
  auto backend = makeBackend();
  const std::string googleUser = signInWithGoogle(*backend, "dora@example.com").userID;
  auto request = run(backend->signIn().getAuthUrl(OAuthProvider::vaneIOS)).value();
  auto taken = run(backend->signIn().createSessionV2(queryItem(request.authURL, "state"), "dora@example.com",
                                            request.oauth2Cookie, true, std::nullopt));
  ASSERT_FALSE(taken.ok());
  const auto* exists = std::get_if<AccountWithSameEmailExists>(&taken.error());
  ASSERT_TRUE(exists);
  EXPECT_EQ(exists->signInMethod, SignInMethod::google);
  auto event = context_->event("create_session_error");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->properties["readableDescription"], "Account with same email address already exists");
  EXPECT_EQ(event->properties.dump().find(exists->oauthDataToken), std::string::npos);  // a credential
  for (const auto& line : context_->lines()) EXPECT_EQ(line.text.find(exists->oauthDataToken), std::string::npos);

  auto anyway = run(backend->signIn().createSessionV2("", "", "", true, exists->oauthDataToken));
  ASSERT_TRUE(anyway.ok());
  useSession(*backend, anyway.value());
  auto profile = run(backend->account().getUser()).value();
  EXPECT_EQ(profile.email, "dora@example.com");
  EXPECT_NE(profile.userID, googleUser);  // a second account with the same address
}

}  // namespace
}  // namespace zorb::backend
