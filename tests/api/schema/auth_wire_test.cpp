// Wire forms of the sign-in, session and identity messages that callers rely
// on: presence, packed lists, maps, doubles and oneof rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "anon_user/anon_user.pb.h"
#include "api/schema/message_coding.h"
#include "api/schema/message_equality.h"
#include "api/schema/message_json.h"
#include "auth_frontend/auth_frontend.pb.h"
#include "auth_mgmt/account_session.pb.h"
#include "auth_mgmt/account_user.pb.h"
#include "cloudflare/cloudflare_metadata.pb.h"
#include "prod_auth/credentials.pb.h"
#include "prod_auth/user.pb.h"
#include "wire_test_support.h"

namespace zorb::api {
namespace {

using testing::bytesFromHex;
using testing::hexFromBytes;

TEST(AuthWire, EncodesTheDocumentedBytes) {
  const struct {
    const char* name;
    std::function<std::string()> encode;
    const char* hex;
  } cases[] = {
      {"session request: tos_version 0, empty voltara id, prompt on duplicate",
       [] {
         auth_mgmt::CreateSessionRequest r;
         r.set_num_one_time_links(0);
         r.set_tos_version(0);
         r.set_voltara_request_id("");
         r.set_prompt_on_duplicate_email(true);
         return encodeMessage(r);
       },
       "30 00 42 00 48 01"},
      {"credentials holding an empty workos member",
       [] {
         auth_mgmt::CreateSessionRequest r;
         r.mutable_credentials()->mutable_workos();
         return encodeMessage(r);
       },
       "0A 02 32 00"},
      {"credentials without a member",
       [] { auth_mgmt::CreateSessionRequest r; r.mutable_credentials(); return encodeMessage(r); },
       "0A 00"},
      {"identity token of Google on iOS",
       [] {
         auth_mgmt::CreateSessionRequest::IdentityTokenResponse t;
         t.set_provider(auth_mgmt::GOOGLE_IOS);
         return encodeMessage(t);
       },
       "08 05"},
      {"apple sign-in source and empty state",
       [] {
         auth_mgmt::CreateSessionRequest::AppleSignInResponse a;
         a.set_source(auth_mgmt::CreateSessionRequest::AppleSignInResponse::APPLE_IOS);
         a.set_state("");
         return encodeMessage(a);
       },
       "30 01 3A 00"},
      {"oauth code",
       [] { auth_mgmt::CreateSessionRequest::OAuth2Response o; o.set_code("c"); return encodeMessage(o); },
       "12 01 63"},
      {"one-time link tokens follow the cookie",
       [] {
         auth_mgmt::CreateSessionResponse r;
         r.set_session_cookie("k");
         r.add_one_time_link_tokens("a");
         r.add_one_time_link_tokens("b");
         return encodeMessage(r);
       },
       "12 01 6B 1A 01 61 1A 01 62"},
      {"auth url request map entry and empty domain",
       [] {
         auth_mgmt::GetAuthUrlRequest r;
         (*r.mutable_state_metadata())["a"] = "b";
         r.set_domain("");
         return encodeMessage(r);
       },
       "22 06 0A 01 61 12 01 62 2A 00"},
      {"sign-in methods are packed",
       [] {
         auth_mgmt::ExistingEmailSignInMethods m;
         m.add_sign_in_methods(prod_auth::EMAIL_PASSWORD);
         m.add_sign_in_methods(prod_auth::VANE_OAUTH2);
         return encodeMessage(m);
       },
       "0A 02 01 03"},
      {"tos_accepted_version 0 of a new user",
       [] { auth_mgmt::CreateUserRequest r; r.set_tos_accepted_version(0); return encodeMessage(r); },
       "30 00"},
      {"rate-limit wait of 0 is written, other zeros are not",
       [] {
         auth_mgmt::GetEmailValidationCodeRateLimitResponse r;
         r.set_wait_time_seconds(0);
         r.set_total_queries(0);
         return encodeMessage(r);
       },
       "20 00"},
      {"session request of the sign-in service with an empty session id",
       [] {
         auth_frontend::CreateSessionRequest r;
         r.set_session_id("");
         r.set_prompt_on_duplicate_email(true);
         return encodeMessage(r);
       },
       "3A 00 40 01"},
      {"api key with qps 0 and an empty blocked reason",
       [] {
         prod_auth::ApiKey k;
         k.set_qps(0);
         k.set_blocked_reason("");
         return encodeMessage(k);
       },
       "6A 00 90 01 00"},
      {"latitude 0.0 is nine bytes",
       [] { cloudflare::CloudflareMetadata m; m.set_latitude(0.0); return encodeMessage(m); },
       "29 00 00 00 00 00 00 00 00"},
      {"team blocked reasons are packed",
       [] {
         prod_auth::Team t;
         t.add_blocked_reasons(prod_auth::Team::SPENDING_LIMIT);
         t.add_blocked_reasons(prod_auth::Team::NEW_TEAM);
         return encodeMessage(t);
       },
       "62 02 02 06"},
      {"rate-limit override holding tier 0",
       [] { prod_auth::RateLimitOverride o; o.set_tier(0); return encodeMessage(o); },
       "10 00"},
      {"organization role at its zero value",
       [] {
         prod_auth::User u;
         u.set_organization_role(prod_auth::ORGANIZATION_ROLE_UNSPECIFIED);
         u.set_blocked_reason("");
         return encodeMessage(u);
       },
       "72 00 98 02 00"},
      {"team token: fields by number, though team_id is declared second",
       [] {
         prod_auth::TeamToken t;
         t.set_team_id("t");
         t.set_team_token_id("i");
         return encodeMessage(t);
       },
       "0A 01 69 42 01 74"},
      {"empty ipv4 is a set member",
       [] { prod_auth::IpAddress a; a.set_ipv4(""); return encodeMessage(a); },
       "0A 00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexFromBytes(c.encode()), c.hex) << c.name;
  }
}

TEST(AuthWire, AnonymousUserKeyDecodesAsEitherRequest) {
  const std::string key = std::string(1, '\x02') + std::string(32, '\x5a');
  auth_frontend::CreateAnonUserRequest request;
  request.set_user_public_key(key);
  const std::string bytes = encodeMessage(request);
  ASSERT_EQ(bytes.size(), 35u);
  EXPECT_EQ(hexFromBytes(bytes.substr(0, 2)), "0A 21");

  auto other = decode<anon_user::CreateAnonUserRequest>(bytes);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->user_public_key(), key);

  // Reserved numbers 2 and 3 are kept.
  auto withReserved = decode<anon_user::CreateAnonUserRequest>(bytes + bytesFromHex("10 01 18 02"));
  ASSERT_TRUE(withReserved);
  EXPECT_EQ(encodeMessage(*withReserved), bytes + bytesFromHex("10 01 18 02"));
}

TEST(AuthWire, OneofsKeepTheLastMemberAndMergeRepeats) {
  // oauth (2) then apple (3): apple only.
  auto creds = decode<auth_mgmt::CreateSessionRequest::Credentials>(bytesFromHex("12 02 12 00 1A 03 1A 01 41"));
  ASSERT_TRUE(creds);
  EXPECT_EQ(creds->credentials_case(), auth_mgmt::CreateSessionRequest::Credentials::kApple);

  // apple twice: a given name from the first survives a second without one.
  auto merged = decode<auth_mgmt::CreateSessionRequest::Credentials>(bytesFromHex("1A 03 1A 01 41 1A 03 22 01 42"));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->apple().given_name(), "A");
  EXPECT_EQ(merged->apple().family_name(), "B");

  // rate_limit twice merges; tier then rate_limit keeps rate_limit.
  auto limits = decode<prod_auth::RateLimitOverride>(bytesFromHex("10 03 1A 02 08 05 1A 02 10 06"));
  ASSERT_TRUE(limits);
  ASSERT_EQ(limits->override_config_case(), prod_auth::RateLimitOverride::kRateLimit);
  EXPECT_EQ(limits->rate_limit().qpm(), 5);
  EXPECT_EQ(limits->rate_limit().tpm(), 6);

  auto both = fromJson<prod_auth::RateLimitOverride>(R"({"tier":1,"rateLimit":{}})");
  EXPECT_FALSE(both);
}

TEST(AuthWire, AbsentAndDefaultAreDifferentValues) {
  prod_auth::IntegrationSession withDefault;
  withDefault.mutable_integration_session();
  prod_auth::IntegrationSession without;
  EXPECT_FALSE(messagesEqual(withDefault, without));
  EXPECT_EQ(hexFromBytes(encodeMessage(withDefault)), "0A 00");

  prod_auth::AuthContext apiKey, session;
  apiKey.mutable_api_key();
  session.mutable_session();
  EXPECT_FALSE(messagesEqual(apiKey, session));
  EXPECT_FALSE(messagesEqual(apiKey, prod_auth::AuthContext()));

  auth_mgmt::CreateSessionRequest::OAuthDataToken absent, empty;
  empty.set_sso_selected_user_id("");
  EXPECT_FALSE(messagesEqual(absent, empty));
}

TEST(AuthWire, DoublesCompareByIeeeRules) {
  cloudflare::CloudflareMetadata nan1, nan2, zero, negativeZero;
  nan1.set_latitude(std::numeric_limits<double>::quiet_NaN());
  nan2.set_latitude(std::numeric_limits<double>::quiet_NaN());
  zero.set_latitude(0.0);
  negativeZero.set_latitude(-0.0);
  EXPECT_FALSE(messagesEqual(nan1, nan2));
  EXPECT_FALSE(messagesEqual(nan1, nan1));
  EXPECT_TRUE(messagesEqual(zero, negativeZero));
  EXPECT_EQ(messageHash(zero), messageHash(negativeZero));
}

TEST(AuthWire, UnrecognisedEnumNumbersSurvive) {
  auto session = decode<prod_auth::Session>(bytesFromHex("28 09 80 01 07"));
  ASSERT_TRUE(session);
  EXPECT_EQ(static_cast<int>(session->status()), 9);
  EXPECT_EQ(static_cast<int>(session->sign_in_method()), 7);
  EXPECT_EQ(hexFromBytes(encodeMessage(*session)), "28 09 80 01 07");

  auto methods = decode<auth_mgmt::ExistingEmailSignInMethods>(bytesFromHex("0A 03 01 09 03"));
  ASSERT_TRUE(methods);
  ASSERT_EQ(methods->sign_in_methods_size(), 3);
  EXPECT_EQ(methods->sign_in_methods(1), 9);  // kept in place

  auth_mgmt::CreateSessionRequest::AppleSignInResponse apple;
  apple.set_source(static_cast<auth_mgmt::CreateSessionRequest::AppleSignInResponse::AppleSignInSource>(7));
  EXPECT_EQ(*toJson(apple), R"({"source":7})");
}

TEST(AuthWire, DebugDescriptionNamesTheTypeAndNoContent) {
  auth_mgmt::CreateSessionRequest::Credentials credentials;
  credentials.mutable_email_and_password()->set_clear_text_password("hunter2");
  const std::string text = debugDescription(credentials);
  EXPECT_EQ(text, "ZorbApp.AuthMgmt_CreateSessionRequest.Credentials");
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_EQ(debugDescription(prod_auth::User()), "ZorbApp.ProdAuth_User");
  EXPECT_EQ(debugDescription(anon_user::CreateChallengeResponse()), "ZorbApp.AnonUser_CreateChallengeResponse");
}

}  // namespace
}  // namespace zorb::api
