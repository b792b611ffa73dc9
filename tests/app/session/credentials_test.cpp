#include "app/session/credentials.h"

#include <gtest/gtest.h>

#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::session {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(CredentialsTest, HeadersOfEachKind) {
  static const struct {
    Credentials credentials;
    Pairs pairs;
  } cases[] = {
      {Credentials::authed({.sessionCookie = "abc", .sessionID = "s1", .signInMethod = "apple"}),
       {{"cookie", "sso=abc; sso-rw=abc"}}},
      {Credentials::authed({.sessionCookie = ""}), {{"cookie", "sso=; sso-rw="}}},
      // No escaping or quoting of the cookie value.
      {Credentials::authed({.sessionCookie = "a;b c\""}), {{"cookie", "sso=a;b c\"; sso-rw=a;b c\""}}},
      {Credentials::authless({.anonUserID = "anon-1", .challenge = "Y2g=", .signature = "c2ln"}),
       {{"x-anonuserid", "anon-1"}, {"x-challenge", "Y2g="}, {"x-signature", "c2ln"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.credentials.headerPairs(), c.pairs);
    std::map<std::string, std::string> map(c.pairs.begin(), c.pairs.end());
    EXPECT_EQ(c.credentials.headers(), map);
  }
}

TEST(CredentialsTest, AuthedJsonLeavesOutAbsentFieldsAndReadsNullAsAbsent) {
  auto written = foundation::JsonEncoder().encode(AuthedCredentials{.sessionCookie = "abc"});
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, R"({"sessionCookie":"abc"})");

  auto read = foundation::JsonDecoder().decode<AuthedCredentials>(R"({"sessionCookie":"abc","sessionID":null,"x":1})");
  ASSERT_TRUE(read) << read.error().describe();
  EXPECT_EQ(read->sessionCookie, "abc");
  EXPECT_FALSE(read->sessionID);
  EXPECT_FALSE(read->signInMethod);
}

TEST(CredentialsTest, BothKindsSurviveAJsonRoundTrip) {
  for (const Credentials& original :
       {Credentials::authed({.sessionCookie = "c", .sessionID = "s", .signInMethod = "nativeVane"}),
        Credentials::authless({.anonUserID = "a", .challenge = "b", .signature = "c"})}) {
    auto json = foundation::JsonEncoder().encode(original);
    ASSERT_TRUE(json);
    auto back = foundation::JsonDecoder().decode<Credentials>(*json);
    ASSERT_TRUE(back) << back.error().describe();
    EXPECT_EQ(back->isAuthed(), original.isAuthed());
    EXPECT_EQ(back->headerPairs(), original.headerPairs());
    if (original.isAuthed()) {
      EXPECT_EQ(back->authedCredentials()->sessionID, "s");
      EXPECT_EQ(back->authedCredentials()->signInMethod, "nativeVane");
    }
  }
  auto json = foundation::JsonEncoder().encode(Credentials::authed({.sessionCookie = "c"}));
  EXPECT_EQ(*json, R"({"authed":{"_0":{"sessionCookie":"c"}}})");
}

TEST(CredentialsTest, MalformedObjectsFailWithTheirErrors) {
  static const struct {
    const char* json;
    foundation::CodingErrorKind kind;
    const char* description;  // empty: not checked
  } cases[] = {
      {R"({"authed":{"_0":{"sessionCookie":"a"}},"authless":{"_0":{}}})", foundation::CodingErrorKind::kTypeMismatch,
       "Invalid number of keys found, expected one."},
      {R"({})", foundation::CodingErrorKind::kTypeMismatch, "Invalid number of keys found, expected one."},
      {R"({"signedIn":{"_0":{}}})", foundation::CodingErrorKind::kTypeMismatch,
       "Invalid number of keys found, expected one."},
      {R"({"authed":{"_0":{"sessionID":"s"}}})", foundation::CodingErrorKind::kKeyNotFound, ""},
      {R"({"authless":{"_0":{"anonUserID":"a","challenge":"b"}}})", foundation::CodingErrorKind::kKeyNotFound, ""},
      {R"({"authed":{"_0":{"sessionCookie":7}}})", foundation::CodingErrorKind::kTypeMismatch, ""},
  };
  for (const auto& c : cases) {
    auto read = foundation::JsonDecoder().decode<Credentials>(c.json);
    ASSERT_FALSE(read) << c.json;
    EXPECT_EQ(foundation::codingErrorKind(read.error()), c.kind) << c.json;
    if (*c.description) {
      EXPECT_NE(read.error().message().find(c.description), std::string::npos) << read.error().message();
    }
  }
}

}  // namespace
}  // namespace zorb::session
