#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/session/anonymous_key.h"
#include "app/session/authless_account.h"
#include "app/session/authless_manager.h"
#include "app/session/model_fixture.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::session {
namespace {

using testing::ModelFixture;

class SessionStatusTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    makeModel();
  }
};

TEST_F(SessionStatusTest, UndecodableStoredCredentialsCountAsNoneAndAreSetAsideByName) {
  static const char* const stored[] = {R"({"sessionID":"s"})", "not json", R"({"sessionCookie":7})",
                                       R"({"sessionCookie":""})"};
  for (const char* text : stored) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(keychain_->setData(kAuthedCredentialsKey, text));
    host_->log_.lines.clear();
    model_->loadStoredSession();
    EXPECT_EQ(model_->zorbState.value(), ZorbState::login());
    EXPECT_TRUE(host_->log_.has("Keychain item \"authedCredentialsKey\" does not decode", telemetry::LogLevel::warning));
    // Kept for inspection beside the items, out of the way of the next save.
    EXPECT_EQ(keychain_->getData(kAuthedCredentialsKey).error().code(), keychain::kItemNotFound);
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(keychain_->folder())) {
      std::ifstream in(entry.path());
      kept = kept || std::string(std::istreambuf_iterator<char>(in), {}) == text;
    }
    EXPECT_TRUE(kept);
  }
  // A missing item is the plain signed-out state: nothing to say.
  host_->log_.lines.clear();
  EXPECT_FALSE(model_->readAuthedCredentials());
  EXPECT_TRUE(host_->log_.lines.empty());
}

TEST_F(SessionStatusTest, AFailedSaveKeepsTheSessionForThisRunOnly) {
  keychain_->setFailureHook([](keychain::Operation op, std::string_view) -> std::optional<Error> {
    if (op == keychain::Operation::Write) return Error("keychain", "full", keychain::kIoFailure);
    return std::nullopt;
  });
  complete(model_->signIn().completeSignIn("abc", std::nullopt, "google"));
  EXPECT_TRUE(host_->log_.has("Error saving authed credentials", telemetry::LogLevel::warning));
  EXPECT_EQ(model_->zorbState.value(), ZorbState::authed());
  EXPECT_TRUE(model_->credentials.value());
  keychain_->setFailureHook(nullptr);
  EXPECT_FALSE(model_->readAuthedCredentials());
}

TEST_F(SessionStatusTest, RemovingAnonymousCredentialsDropsOnlyTheirHeaders) {
  auto outcome = complete(model_->setUpAuthlessCredentials());
  ASSERT_FALSE(failureOf(outcome));
  model_->removeCredentials();
  const auto headers = model_->backend()->headers();
  for (const char* name : {"x-anonuserid", "x-challenge", "x-signature"}) EXPECT_FALSE(headers.contains(name));
  EXPECT_TRUE(headers.contains("User-Agent"));
  EXPECT_FALSE(model_->credentials.value());
  EXPECT_TRUE(host_->log_.has("Could not remove authed credentials key from keychain: ", telemetry::LogLevel::info));
}

TEST_F(SessionStatusTest, RefreshStartsTheCheckThatFitsTheState) {
  model_->statusChecks().refreshAuthStatus();
  EXPECT_TRUE(host_->log_.has("No credentials yet, skipping refresh auth status"));

  // Credentials while the sign-in screen shows: no check.
  model_->credentials.send(Credentials::authed({.sessionCookie = "abc"}));
  model_->zorbState.send(ZorbState::login());
  const int before = calls("get_auth_status");
  model_->statusChecks().refreshAuthStatus();
  serve(std::chrono::milliseconds(20));
  EXPECT_EQ(calls("get_auth_status"), before);
  EXPECT_TRUE(host_->log_.has("Refreshing auth status at "));

  model_->zorbState.send(ZorbState::authed());
  model_->statusChecks().refreshAuthStatus();
  runUntil([&] { return host_->log_.has("[Check authed] received auth status: "); });
}

TEST_F(SessionStatusTest, ARejectedAnonymousSessionGetsANewAccount) {
  model_->credentials.send(Credentials::authless({.anonUserID = "anon-999", .challenge = "AA==", .signature = "AA=="}));
  model_->backend()->setHeaders(model_->credentials.value()->headerPairs());
  model_->zorbState.send(ZorbState::authless({.shownFromShareLink = true}));
  model_->statusChecks().refreshAuthStatus();
  runUntil([&] {
    auto c = model_->credentials.value();
    return c && c->authlessCredentials() && c->authlessCredentials()->anonUserID != "anon-999";
  });
  EXPECT_TRUE(host_->log_.has("Authless rejected: ", telemetry::LogLevel::info));
  EXPECT_EQ(model_->zorbState.value(), ZorbState::authless());
  EXPECT_EQ(complete(model_->fetchAuthStatus(2)).kind, AuthStatus::Kind::accepted);
}

TEST_F(SessionStatusTest, ARejectedAnonymousAccountIsSetAsideAndNotSignedWithAgain) {
  ASSERT_FALSE(failureOf(complete(model_->setUpAuthlessCredentials())));
  const std::string first = model_->credentials.value()->authlessCredentials()->anonUserID;
  // The stored key no longer matches the account: its signatures fail.
  auto other = AnonymousKey::generate();
  ASSERT_TRUE(keychain_->setData(kAuthlessAccountKey,
                                 *foundation::JsonEncoder().encode(AuthlessAccount{other->secret(), first})));
  ASSERT_FALSE(failureOf(complete(model_->setUpAuthlessCredentials())));
  ASSERT_EQ(complete(model_->fetchAuthStatus(0)).kind, AuthStatus::Kind::rejected);

  model_->zorbState.send(ZorbState::authless());
  model_->statusChecks().refreshAuthStatus();
  runUntil([&] {
    auto c = model_->credentials.value();
    return c && c->authlessCredentials() && c->authlessCredentials()->anonUserID != first;
  });
  EXPECT_EQ(complete(model_->fetchAuthStatus(0)).kind, AuthStatus::Kind::accepted);
  EXPECT_TRUE(host_->log_.has("The server rejected the anonymous account", telemetry::LogLevel::warning));
}

TEST_F(SessionStatusTest, AStoredSessionsCheckCanBeAwaited) {
  showRoot();
  complete(model_->storedSessionChecked());  // nothing running: at once
  complete(model_->signIn().completeSignIn("expired", std::nullopt, "apple"));
  model_->loadStoredSession();
  complete(model_->storedSessionChecked());
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].title, "Please log in again");
}

TEST_F(SessionStatusTest, ARejectedSignedInSessionAsksOnceToLogInAgain) {
  showRoot();
  complete(model_->signIn().completeSignIn("expired", std::nullopt, "apple"));
  ASSERT_TRUE(keychain_->getData(kAuthedCredentialsKey));

  // The development backend does not know the cookie: two checks, one alert.
  complete(model_->statusChecks().checkAuthedStatus());
  complete(model_->statusChecks().checkAuthedStatus());
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].title, "Please log in again");
  EXPECT_TRUE(model_->statusChecks().showingSessionExpiredAlert());
  EXPECT_TRUE(model_->credentials.value());  // kept until the user answers

  window_->system().chooseAlertAction(0, "Log In");
  EXPECT_FALSE(model_->statusChecks().showingSessionExpiredAlert());
  EXPECT_EQ(model_->zorbState.value(), ZorbState::login());
  EXPECT_FALSE(model_->credentials.value());
  EXPECT_FALSE(keychain_->getData(kAuthedCredentialsKey));
  EXPECT_FALSE(model_->backend()->headers().contains("cookie"));
}

TEST_F(SessionStatusTest, TheExpiredAlertFlagDoesNotStickWithoutAScreen) {
  const AuthStatus rejected = AuthStatus::rejected(std::string("expired"));
  model_->statusChecks().checkAuthedStatusAndKickIfNecessary(rejected);
  EXPECT_FALSE(model_->statusChecks().showingSessionExpiredAlert());
  showRoot();
  model_->statusChecks().checkAuthedStatusAndKickIfNecessary(rejected);
  EXPECT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].message, "expired");
}

TEST_F(SessionStatusTest, RecoverableStatusesReachTheRecoveryScreenAndAcceptedChangesNothing) {
  model_->statusChecks().checkAuthedStatusAndKickIfNecessary(AuthStatus::recoverableWith(RecoverableAuthStatus::deletedUser));
  EXPECT_EQ(model_->recoverableAuthStatus.value(), RecoverableAuthStatus::deletedUser);
  EXPECT_TRUE(host_->log_.has("checkAuthedStatusAndKickIfNecessary: deletedUser"));
  model_->statusChecks().checkAuthedStatusAndKickIfNecessary(AuthStatus::accepted());
  EXPECT_EQ(model_->recoverableAuthStatus.value(), RecoverableAuthStatus::deletedUser);
}

TEST_F(SessionStatusTest, LogoutClearsTheRecoveryBeforeTheCredentialsAndResetsTheApp) {
  complete(model_->signIn().completeSignIn("abc", std::nullopt, "google"));
  model_->recoverableAuthStatus.send(RecoverableAuthStatus::needMFA);
  model_->signIn().setNativeVaneoauth2Cookie("pending");
  std::vector<std::string> order;
  auto a = model_->recoverableAuthStatus.sink([&](const auto& s) {
    if (!s) order.push_back("recovery cleared");
  });
  auto b = model_->credentials.sink([&](const auto& c) {
    if (!c) order.push_back("credentials removed");
  });
  host_->calls.clear();
  complete(model_->logout());
  EXPECT_EQ(order, (std::vector<std::string>{"recovery cleared", "credentials removed"}));
  EXPECT_FALSE(model_->signIn().nativeVaneoauth2Cookie());
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"closeVoiceModeAndSidebars", "resetUserOnLogout", "resetAssets",
                                                     "clearModelSelectorNamespace"}));
  EXPECT_EQ(model_->zorbState.value(), ZorbState::login());
  EXPECT_FALSE(keychain_->getData(kAuthedCredentialsKey));
}

}  // namespace
}  // namespace zorb::session
