#include <gtest/gtest.h>

#include "app/session/auth_option.h"
#include "app/session/auth_status_text.h"
#include "app/session/sign_in_method.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::session {
namespace {

TEST(SignInVocabularyTest, SignInMethodMatchesRawValuesExactly) {
  EXPECT_EQ(foundation::fromRawValue<SignInMethod>("apple"), SignInMethod::apple);
  EXPECT_FALSE(foundation::fromRawValue<SignInMethod>("Apple"));
  EXPECT_EQ(*foundation::JsonEncoder().encode(SignInMethod::vane), R"("vane")");
  auto unknown = foundation::JsonDecoder().decode<SignInMethod>(R"("unknown")");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(foundation::codingErrorKind(unknown.error()), foundation::CodingErrorKind::kDataCorrupted);
}

TEST(SignInVocabularyTest, ProvidersCompareByCaseAndNumber) {
  const auto google = AuthProvider::provider(OAuth2Provider::googleIos);
  EXPECT_NE(AuthProvider::email(), AuthProvider::provider(OAuth2Provider::vane));  // vane is number 0
  EXPECT_EQ(AuthProvider::email(), AuthProvider::email());
  EXPECT_EQ(google, AuthProvider::provider(OAuth2Provider::googleIos));
  EXPECT_EQ(google.hash(), AuthProvider::provider(OAuth2Provider::googleIos).hash());
  EXPECT_EQ(AuthProvider::provider(OAuth2Provider{42}), AuthProvider::provider(OAuth2Provider{42}));
  EXPECT_NE(AuthProvider::provider(OAuth2Provider{42}), AuthProvider::provider(OAuth2Provider{43}));
  EXPECT_EQ(oauth2ProviderName(OAuth2Provider::slack), "slack");
  EXPECT_EQ(oauth2ProviderName(OAuth2Provider{42}), "UNRECOGNIZED(42)");
}

TEST(SignInVocabularyTest, AnOptionSetKeepsTheFirstOptionOfEachProvider) {
  AuthOptionSet options;
  options.insert(AuthOption{AuthProvider::email(), AuthRequest{"https://a", "cookie"}});
  options.insert(AuthOption{AuthProvider::email(), SessionError(Error("test", "failed"))});
  options.insert(AuthOption{AuthProvider::provider(OAuth2Provider::vaneIos), AuthRequest{"https://b", "c"}});
  ASSERT_EQ(options.size(), 2u);
  auto email = options.find(AuthOption{AuthProvider::email(), AuthRequest{}});
  ASSERT_NE(email, options.end());
  ASSERT_TRUE(email->succeeded());
  EXPECT_EQ(email->request()->authURL, "https://a");
}

TEST(SignInVocabularyTest, StatusTextsForLogLines) {
  EXPECT_EQ(describe(AuthStatus::accepted()), "accepted");
  EXPECT_EQ(describe(AuthStatus::recoverableWith(RecoverableAuthStatus::needMFA)), "recoverable(needMFA)");
  EXPECT_EQ(describe(RecoverableAuthStatus::disconnected), "disconnected");
  EXPECT_EQ(readableDescription(SessionError(AuthError::missingOauthCookie())), "Missing auth cookie");
}

}  // namespace
}  // namespace zorb::session
