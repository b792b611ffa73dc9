#include <gtest/gtest.h>

#include "app/session/kids_mode_pin.h"
#include "app/session/model_fixture.h"
#include "platform/foundation/url_components.h"

namespace zorb::session {
namespace {

using testing::ModelFixture;

class SessionServicesTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    makeModel();
  }
};

TEST_F(SessionServicesTest, TheKidsModePinIsStoredAsASaltedVerifier) {
  EXPECT_EQ(model_->kidsModePin().set("1234"), "1234");
  const std::string stored = *keychain_->getString(kKidsModePinKey);
  EXPECT_EQ(stored.find("1234"), std::string::npos);
  EXPECT_NE(stored.find("pbkdf2-sha256"), std::string::npos);
  EXPECT_TRUE(model_->kidsModePin().verify("1234"));
  EXPECT_FALSE(model_->kidsModePin().verify("1235"));
  EXPECT_FALSE(model_->kidsModePin().verify(""));

  // The same PIN stored again gets a new salt.
  model_->kidsModePin().set("1234");
  EXPECT_NE(*keychain_->getString(kKidsModePinKey), stored);

  model_->kidsModePin().remove();
  EXPECT_FALSE(model_->kidsModePin().has());
  EXPECT_FALSE(model_->kidsModePin().verify("1234"));
  model_->kidsModePin().remove();  // nothing to remove: printed, not failed
  ASSERT_EQ(host_->printed.size(), 1u);
}

TEST_F(SessionServicesTest, APinKeptInTheClearStillMatchesAndIsReplaced) {
  ASSERT_TRUE(keychain_->setString(kKidsModePinKey, "4321"));
  EXPECT_FALSE(model_->kidsModePin().verify("432"));
  EXPECT_EQ(*keychain_->getString(kKidsModePinKey), "4321");
  EXPECT_TRUE(model_->kidsModePin().verify("4321"));
  EXPECT_EQ(keychain_->getString(kKidsModePinKey)->find("4321"), std::string::npos);
  EXPECT_TRUE(model_->kidsModePin().verify("4321"));
}

TEST_F(SessionServicesTest, AKidsModePinThatCannotBeStoredGivesNothing) {
  keychain_->setFailureHook([](keychain::Operation, std::string_view) -> std::optional<Error> {
    return Error("keychain", "locked", keychain::kIoFailure);
  });
  EXPECT_FALSE(model_->kidsModePin().set("1234"));
  ASSERT_EQ(host_->printed.size(), 1u);
  EXPECT_TRUE(host_->printed[0].starts_with("Could not set kids mode pin: "));
  EXPECT_EQ(host_->printed[0].find("1234"), std::string::npos);
}

TEST(KidsModePinTest, TamperedVerifiersMatchNothing) {
  static const char* const stored[] = {
      R"({"kdf":"pbkdf2-sha256","iterations":"many","salt":"AA==","hash":"AA=="})",
      R"({"kdf":"pbkdf2-sha256","iterations":2000000000,"salt":"AA==","hash":"AA=="})",
      R"({"kdf":"pbkdf2-sha256","iterations":10,"salt":"AA==","hash":"AA=="})",
      R"({"kdf":"pbkdf2-sha256","iterations":10,"salt":7})",
  };
  for (const char* s : stored) EXPECT_EQ(kidsModePinMatches("1234", s), PinMatch::no) << s;
}

TEST_F(SessionServicesTest, TheStandardAgeGateReadsItsMinimumAgeEachTime) {
  auto options = ShowAgeVerificationOptions::standard(*host_);
  EXPECT_EQ(options.minimumAge, 13);
  EXPECT_TRUE(options.kickUserOutOnFail);
  EXPECT_EQ(options.errorTitle, "Verification failed");
  EXPECT_EQ(options.failedEvent, "age_verification_failed");
  host_->parameters["settings.minimum_age"] = 18;
  EXPECT_EQ(ShowAgeVerificationOptions::standard(*host_).minimumAge, 18);
}

TEST_F(SessionServicesTest, APendingAccountLinkOpensOnceForASignedInUser) {
  showRoot();
  complete(model_->signIn().completeSignIn("c/1", std::nullopt, "apple"));

  host_->link = {"https://partner.example/link?old=1#top", "r1"};
  model_->openPendingAccountLink();
  EXPECT_FALSE(host_->link.environment);
  EXPECT_FALSE(host_->link.redirectID);
  runUntil([&] { return !openedURLs().empty(); });
  ASSERT_EQ(openedURLs().size(), 1u);
  auto opened = foundation::UrlComponents::parse(openedURLs()[0]);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->host(), "partner.example");
  EXPECT_EQ(opened->path(), "/link");
  EXPECT_EQ(opened->queryItems(),
            (std::vector<foundation::UrlQueryItem>{{"client", "orda"}, {"token", "c/1"}, {"request_id", "r1"}}));

  // Not opened by any app: the chat's web view shows it.
  window_->system().canOpenURL = [](const std::string&) { return false; };
  host_->link = {"https://partner.example/link", "r2"};
  model_->openPendingAccountLink();
  runUntil([&] { return !host_->webViews.empty(); });
  ASSERT_EQ(host_->webViews.size(), 1u);
  EXPECT_NE(host_->webViews[0].find("request_id=r2"), std::string::npos);
}

TEST_F(SessionServicesTest, APendingAccountLinkIsDroppedWhileAnonymous) {
  showRoot();
  model_->credentials.send(Credentials::authless({.anonUserID = "a", .challenge = "b", .signature = "c"}));
  host_->link = {"https://partner.example/link", "r1"};
  model_->openPendingAccountLink();
  serve(std::chrono::milliseconds(5));
  EXPECT_FALSE(host_->link.environment);
  EXPECT_TRUE(openedURLs().empty());
  EXPECT_TRUE(host_->webViews.empty());
}

TEST_F(SessionServicesTest, TheProfileAndBirthYearOfTheSignedInUser) {
  showRoot();
  auto backend = model_->backend();
  auto session = complete(backend->signIn().createSessionWithIdToken("frank@example.com", "frank"));
  ASSERT_TRUE(session.ok());
  complete(model_->signIn().completeSignIn(session.value().sessionCookie, session.value(), "google"));

  ASSERT_FALSE(failureOf(complete(model_->calls().setBirthDate(1990))));
  auto profile = complete(model_->calls().getUser());
  ASSERT_FALSE(failureOf(profile)) << describe(*failureOf(profile));
  EXPECT_EQ(profile.value().email, "frank@example.com");
  EXPECT_EQ(profile.value().birthYear, 1990);

  model_->removeCredentials();
  EXPECT_TRUE(failureOf(complete(model_->calls().getUser())));
}

TEST_F(SessionServicesTest, ConversationsAreCreatedAndTitledThroughTheSharedModel) {
  ASSERT_FALSE(failureOf(complete(model_->setUpAuthlessCredentials())));
  auto created = complete(model_->calls().createConversation("normal", true));
  ASSERT_FALSE(failureOf(created)) << describe(*failureOf(created));
  EXPECT_FALSE(created.value().empty());
  auto titled = complete(model_->calls().generateTitle(created.value(), ""));
  ASSERT_FALSE(failureOf(titled)) << describe(*failureOf(titled));
  EXPECT_EQ(titled.value(), "New conversation");

  auto unknown = complete(model_->calls().generateTitle("no-such-conversation", ""));
  ASSERT_TRUE(failureOf(unknown));
}

}  // namespace
}  // namespace zorb::session
