#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"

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
  auto google = run(backend->createSessionWithIdToken(std::nullopt, "GIDGoogleUser"));
  ASSERT_EQ(google.index(), 1u);
  EXPECT_EQ(std::get<models::ZorbAuthError>(std::get<1>(google)), models::ZorbAuthError::couldNotGetGoogleIdentityToken);
  EXPECT_TRUE(context_->hasLine("Couldn't get id token from GIDGoogleUser"));

  AppleCredential apple{.identityToken = std::string("\xff\xfe"), .user = "u", .description = "ASAuthorization"};
  auto applied = run(backend->createSessionWithIdentityToken(apple));
  ASSERT_EQ(applied.index(), 1u);
  EXPECT_EQ(std::get<models::ZorbAuthError>(std::get<1>(applied)), models::ZorbAuthError::couldNotGetAppleIdentityToken);

  auto e = context_->event("create_session_error");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->properties["readableDescription"], "Could not get Google Identity Token.");
  EXPECT_FALSE(e->properties.contains("errorCode"));  // not an RPC error
}

}  // namespace
}  // namespace zorb::backend
