#include "app/session/zorb_model.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/session/authless_manager.h"
#include "app/session/model_fixture.h"
#include "app/session/recording_host_event.h"
#include "platform/foundation/json_encoder.h"
#include "platform/runtime/check.h"

namespace zorb::session {
namespace {

using testing::ModelFixture;

class ZorbModelTest : public ModelFixture {
 protected:
  // Signs the model in anonymously against the development backend.
  void signInAnonymously() {
    auto outcome = complete(model_->setUpAuthlessCredentials());
    ASSERT_FALSE(failureOf(outcome)) << describe(*failureOf(outcome));
  }
  bool sendsCredentials(backend::ZorbBackend& backend) {
    auto h = backend.headers();
    return h.contains("x-anonuserid") && h.contains("x-challenge") && h.contains("x-signature");
  }
};

TEST_F(ZorbModelTest, WithoutStoredCredentialsStartUpShowsTheSignInScreen) {
  makeModel();
  model_->loadStoredSession();
  EXPECT_EQ(model_->zorbState.value(), ZorbState::login());
  EXPECT_TRUE(model_->authOptions.value().empty());
  EXPECT_FALSE(model_->credentials.value());

  // The native social-network option is prepared, and the push permission
  // is asked about without waiting for the feature flags.
  runUntil([&] { return !model_->authOptions.value().empty() && model_->showNotificationsRequest.value(); });
  const AuthOptionSet options = model_->authOptions.value();
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options.begin()->provider, AuthProvider::provider(OAuth2Provider::vaneIos));
  EXPECT_TRUE(options.begin()->succeeded());
  EXPECT_EQ(host_->permissionChecks, std::vector<bool>{false});
  EXPECT_TRUE(host_->flagWaiters.empty());
}

TEST_F(ZorbModelTest, ACallOffTheMainLoopStopsTheProgram) {
  if constexpr (!runtime::kDCheckIsOn) GTEST_SKIP() << "checks are off in this build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  makeModel();
  EXPECT_DEATH(std::thread([&] { model_->showLogin(); }).join(), "called off the main loop's thread");
}

TEST_F(ZorbModelTest, StoredCredentialsArePublishedBeforeAnyRemoteCallReturns) {
  ASSERT_TRUE(keychain_->setData(kAuthedCredentialsKey, R"({"sessionCookie":"abc","signInMethod":"apple"})"));
  makeModel();
  model_->loadStoredSession();
  ASSERT_TRUE(model_->credentials.value());
  EXPECT_EQ(model_->credentials.value()->authedCredentials()->signInMethod, "apple");
  EXPECT_EQ(model_->backend()->headers()["cookie"], std::vector<std::string>{"sso=abc; sso-rw=abc"});
  EXPECT_EQ(model_->zorbState.value(), ZorbState::authed());
  EXPECT_TRUE(host_->log_.has("Successfully set credentials", telemetry::LogLevel::success));

  // Signed in, the permission request waits for the next feature-flag update
  // and then needs the gate.
  runUntil([&] { return !host_->flagWaiters.empty(); });
  EXPECT_TRUE(host_->permissionChecks.empty());
  host_->gates["notifications_request_enabled"] = true;
  host_->flagsUpdated();
  runUntil([&] { return model_->showNotificationsRequest.value(); });
}

TEST_F(ZorbModelTest, AnUnreachableBackendIsRestartedTwiceBeforeTheStatusIsAccepted) {
  static const struct {
    bool restartDisabled;
    int statusCalls;
    int restarts;
  } cases[] = {{false, 3, 2}, {true, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.restartDisabled);
    host_->events.clear();
    host_->gates["ios_restart_backend_disabled"] = c.restartDisabled;
    const int before = calls("get_auth_status");
    makeModel(/*offline=*/true);
    model_->credentials.send(Credentials::authed({.sessionCookie = "abc"}));
    backendsMade_ = 0;
    auto first = model_->backend();

    AuthStatus status = complete(model_->fetchAuthStatus(2));
    EXPECT_EQ(status.kind, AuthStatus::Kind::recoverable);
    EXPECT_EQ(status.recoverable, RecoverableAuthStatus::disconnected);
    EXPECT_EQ(calls("get_auth_status") - before, c.statusCalls);
    EXPECT_EQ(backendsMade_, c.restarts);
    auto starts = host_->eventsNamed("restart_backend_start");
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(c.restarts));
    for (int i = 0; i < c.restarts; ++i) EXPECT_EQ(starts[i]->properties["numberOfRetryAttemptsLeft"], 1 - i);
    EXPECT_EQ(host_->eventsNamed("restart_backend_success").size(), static_cast<std::size_t>(c.restarts));
    if (c.restarts) {
      EXPECT_NE(model_->backend(), first);
      EXPECT_EQ(model_->backend()->headers()["cookie"], std::vector<std::string>{"sso=abc; sso-rw=abc"});
    }
  }
}

TEST_F(ZorbModelTest, ARestartWithoutCredentialsOrWithoutANewBackendKeepsTheOldOne) {
  makeModel();
  auto first = model_->backend();
  backendsMade_ = 0;
  model_->restartBackend();
  EXPECT_EQ(backendsMade_, 0);
  EXPECT_TRUE(host_->events.empty());

  model_->credentials.send(Credentials::authed({.sessionCookie = "abc"}));
  failBackends_ = true;
  model_->restartBackend();
  EXPECT_EQ(model_->backend(), first);
  ASSERT_EQ(host_->eventsNamed("restart_backend_fail").size(), 1u);
  EXPECT_TRUE(host_->log_.has("Failed to restart backend: ", telemetry::LogLevel::error));
}

TEST_F(ZorbModelTest, AnonymousSessionEndToEndAndAcrossABackendRestart) {
  makeModel();
  model_->zorbState.send(ZorbState::authless());
  complete(model_->showAuthless());
  ASSERT_TRUE(model_->credentials.value());
  ASSERT_FALSE(model_->credentials.value()->isAuthed());
  EXPECT_TRUE(sendsCredentials(*model_->backend()));
  EXPECT_EQ(complete(model_->fetchAuthStatus(2)).kind, AuthStatus::Kind::accepted);
  EXPECT_TRUE(host_->log_.has("[Authless] received credentials in ["));

  // A restart hands the credentials to the new backend; the anonymous-account
  // manager keeps the backend it was made with.
  auto first = model_->backend();
  model_->restartBackend();
  ASSERT_NE(model_->backend(), first);
  EXPECT_TRUE(sendsCredentials(*model_->backend()));
  EXPECT_EQ(complete(model_->fetchAuthStatus(2)).kind, AuthStatus::Kind::accepted);
  EXPECT_EQ(model_->authlessManager().backend(), first);
}

TEST_F(ZorbModelTest, TheAnonymousSessionInUseIsResumedAtTheNextStartButNotAfterLogout) {
  makeModel();
  model_->zorbState.send(ZorbState::authless());
  complete(model_->showAuthless());
  ASSERT_TRUE(model_->credentials.value());
  const std::string account = model_->credentials.value()->authlessCredentials()->anonUserID;
  const int created = calls("create_anon_user");

  // The next start: the same account answers a fresh challenge.
  auto resumed = makeModel();
  resumed->loadStoredSession();
  EXPECT_EQ(resumed->zorbState.value(), ZorbState::authless());
  complete(resumed->storedSessionChecked());
  ASSERT_TRUE(resumed->credentials.value());
  ASSERT_TRUE(resumed->credentials.value()->authlessCredentials());
  EXPECT_EQ(resumed->credentials.value()->authlessCredentials()->anonUserID, account);
  EXPECT_EQ(calls("create_anon_user"), created) << "no new account";
  EXPECT_TRUE(sendsCredentials(*resumed->backend()));
  EXPECT_EQ(complete(resumed->fetchAuthStatus(2)).kind, AuthStatus::Kind::accepted);

  // Logging out leaves the account stored but no longer in use.
  complete(resumed->logout());
  auto afterLogout = makeModel();
  afterLogout->loadStoredSession();
  EXPECT_EQ(afterLogout->zorbState.value(), ZorbState::login());
  EXPECT_FALSE(afterLogout->credentials.value());
  EXPECT_TRUE(keychain_->getData(kAuthlessAccountKey).ok());
}

TEST_F(ZorbModelTest, AFailedAnonymousSetUpFallsBackToTheSignInScreen) {
  makeModel(/*offline=*/true);
  model_->zorbState.send(ZorbState::authless());
  complete(model_->showAuthless());
  EXPECT_TRUE(host_->log_.has("Show authless failed: ", telemetry::LogLevel::error));
  EXPECT_EQ(model_->zorbState.value(), ZorbState::login());
  EXPECT_FALSE(model_->credentials.value());
}

// The tries are counted as each begins, so that whoever starts one can tell
// its outcome from an earlier try's: the failure is named by its try, and
// stays until a later try succeeds.
TEST_F(ZorbModelTest, EachAnonymousSetUpTryIsCountedAndItsFailureNamesTheTry) {
  makeModel();
  model_->zorbState.send(ZorbState::authless());
  EXPECT_EQ(model_->authlessSetup.value(), AuthlessSetup{});

  server_.failNextCalls("CreateAnonUser", 1);
  complete(model_->showAuthless());
  const AuthlessSetup failed = model_->authlessSetup.value();
  EXPECT_EQ(failed.tries, 1);
  ASSERT_TRUE(failed.failure);
  EXPECT_EQ(failed.failure->attempt, 1);
  EXPECT_NE(failed.failure->reason, "");
  EXPECT_EQ(model_->zorbState.value(), ZorbState::login());

  // A second try: counted at once, while the failure shown is still the
  // first try's; its success clears it.
  std::vector<AuthlessSetup> seen;
  auto subscription = model_->authlessSetup.sink([&](const AuthlessSetup& s) { seen.push_back(s); });
  model_->zorbState.send(ZorbState::authless());
  complete(model_->showAuthless());
  ASSERT_TRUE(model_->credentials.value());
  EXPECT_EQ(seen, (std::vector<AuthlessSetup>{failed, {.tries = 2, .failure = failed.failure}, {.tries = 2}}));
}

TEST_F(ZorbModelTest, RetryClearsOnlyADisconnectedStatusAndAlwaysAsksForAReload) {
  makeModel();
  signInAnonymously();
  std::vector<bool> reloads;
  auto subscription = model_->reloadData.sink([&](bool v) { reloads.push_back(v); });

  model_->recoverableAuthStatus.send(RecoverableAuthStatus::disconnected);
  complete(model_->retryConnection());
  EXPECT_FALSE(model_->recoverableAuthStatus.value());
  model_->recoverableAuthStatus.send(RecoverableAuthStatus::needMFA);
  complete(model_->retryConnection());
  EXPECT_EQ(model_->recoverableAuthStatus.value(), RecoverableAuthStatus::needMFA);
  EXPECT_EQ(reloads, (std::vector<bool>{false, false}));
}

TEST_F(ZorbModelTest, CreationFailsWithTheBackend) {
  failBackends_ = true;
  auto failed = ZorbModel::create(config());
  EXPECT_FALSE(failed);
}

}  // namespace
}  // namespace zorb::session
