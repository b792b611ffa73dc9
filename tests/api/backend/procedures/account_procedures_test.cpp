/*
 * Drives the account procedures through a backend from the fixture, following accounts from
 * sign-in through edits, deletion, restoring and second-factor checks. Results come back through
 * run(), value() unwraps those that must succeed, and the shared context_ records the events and
 * statuses sent along the way. The address used to sign in selects the account's standing, such as
 * one that waits for a second factor. A separate test checks the birth date calculation under
 * several time zones.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "api/backend/backend_fixture.h"
#include "api/backend/outcome_helpers.h"
#include "api/backend/birth_date.h"
#include "api/backend/recorded_event.h"
#include "tools/devbackend/account_registry.h"

namespace zorb::backend {
namespace {

using testing::run;
using testing::value;

// Sets the process's time zone for its lifetime.
class ScopedTimeZone {
 public:
  // The old value is copied before setenv, which may invalidate the pointer that getenv returned.
  // The C library takes up the new zone when tzset runs. The setting belongs to the whole process,
  // so scopes must nest and no other thread should be using the environment meanwhile.
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // Puts back what the constructor found, then calls tzset again so that later local time
  // calculations use the restored zone.
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty when TZ was not set at all, which differs from set to an empty string: in the first case
  // the destructor removes the variable.
  std::optional<std::string> old_;
};

TEST(BirthDateTest, SecondDayOfJanuaryAtLocalMidnight) {
  // The sign in these zone names is the reverse of the usual one: EST5 lies five hours behind UTC,
  // so its midnight comes 18000 seconds later, at 946789200. JST-9 lies nine hours ahead, so its
  // midnight comes 32400 seconds earlier, at 946738800.
  static const struct {
    const char* tz;
    int year;
    std::int64_t seconds;
  } cases[] = {
      {"UTC0", 2000, 946771200},          // 2000-01-02T00:00:00Z
      {"EST5", 2000, 946771200 + 5 * 3600},
      {"JST-9", 2000, 946771200 - 9 * 3600},
      {"UTC0", 1960, -315532800},         // before 1970: negative, whole seconds
  };
  for (const auto& c : cases) {
    // Lives for one round only, so each case starts from the process's original zone.
    ScopedTimeZone zone(c.tz);
    EXPECT_EQ(birthDateSeconds(c.year), c.seconds) << c.tz << " " << c.year;
  }
}

class AccountProcedures : public testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
  }
  std::shared_ptr<ZorbBackend> backend_;
};

TEST_F(AccountProcedures, TheProfileFollowsNameEditsTheBirthYearAndThePicture) {
  signInWithGoogle(*backend_, "eve@example.com");
  // The sign-in method is read from the context and not from the stored account; changing it there
  // is enough to change the next profile read.
  context_->signInMethod = "google";
  models::UserProfile fresh = value(run(backend_->account().getUser()));
  EXPECT_EQ(fresh.givenName, "");  // present and empty
  EXPECT_FALSE(fresh.profileImage);
  EXPECT_FALSE(fresh.vaneUsername);
  EXPECT_FALSE(fresh.birthYear);
  EXPECT_FALSE(fresh.deleteTime);
  EXPECT_EQ(fresh.signInMethod, "google");

  value(run(backend_->account().editUser("Eve", "Stone")));
  value(run(backend_->account().editUser(std::nullopt, "Moss")));  // the given name is left alone
  // An edit that names neither part still succeeds, and the checks below show that both names
  // survive it.
  value(run(backend_->account().editUser(std::nullopt, std::nullopt)));
  value(run(backend_->account().setBirthDate(1990)));
  const std::string key = value(run(backend_->account().updateProfileImage(std::string("\x89PNG", 4))));
  EXPECT_FALSE(key.empty());

  models::UserProfile p = value(run(backend_->account().getUser()));
  EXPECT_EQ(p.givenName, "Eve");
  EXPECT_EQ(p.familyName, "Moss");
  EXPECT_EQ(p.birthYear, 1990);
  ASSERT_TRUE(p.profileImage);
  // The profile does not hold the bare key but an address that contains it, hence the search.
  EXPECT_NE(p.profileImage->find(key), std::string::npos);

  // The account stays signed in; only the method is taken away, and the profile must then come
  // back without one.
  context_->signInMethod.reset();  // anonymous credentials: no method
  EXPECT_FALSE(value(run(backend_->account().getUser())).signInMethod);
  EXPECT_TRUE(context_->event("edit_user_start"));
  EXPECT_TRUE(context_->event("set_birth_date_start"));
}

TEST_F(AccountProcedures, AccountStandingDecidesTheAuthStatusAndWhetherTheProfileReads) {
  // An address waiting for confirmation still reads its profile: the
  // recovery step names the address; a pending second factor does not.
  static const struct {
    const char* token;
    std::optional<RecoverableAuthState> recoverable;
    bool profileReads;
  } cases[] = {
      {"fine@example.com", std::nullopt, true},
      {"fay+mfa@example.com", RecoverableAuthState::needMFA, false},
      {"fay+unconfirmed@example.com", RecoverableAuthState::unconfirmedEmail, true},
  };
  for (const auto& c : cases) {
    // Each case gets its own backend, so the sign-in of one account cannot affect the next.
    auto backend = makeBackend();
    signInWithGoogle(*backend, c.token);
    AuthStatus status = run(backend->signIn().getAuthStatus());
    if (!c.recoverable) {
      EXPECT_EQ(status.kind, AuthStatus::Kind::accepted) << c.token;
    } else {
      EXPECT_EQ(status.kind, AuthStatus::Kind::recoverable) << c.token;
      EXPECT_EQ(status.recoverable, c.recoverable) << c.token;
    }
    auto profile = run(backend->account().getUser());
    // Stops the test on a mismatch, so the profile is only opened below when it was really read.
    ASSERT_EQ(profile.ok(), c.profileReads) << c.token;
    if (c.profileReads) {
      // The token given at sign-in doubles as the account's address.
      EXPECT_EQ(profile->email, c.token);
    }
  }
}

TEST_F(AccountProcedures, ADeletedAccountIsRecoverableUntilRestored) {
  signInWithGoogle(*backend_, "gus@example.com");
  // Deletion is soft: the session goes on working, the status turns to deletedUser, and the
  // profile gains a deletion time until the account is restored.
  value(run(backend_->account().softDeleteUser()));
  AuthStatus status = run(backend_->signIn().getAuthStatus());
  EXPECT_EQ(status.recoverable, RecoverableAuthState::deletedUser);
  // The failed check's error path has sent the status on as well.
  EXPECT_EQ(context_->statuses(), std::vector<RecoverableAuthStatus>{RecoverableAuthStatus::deletedUser});
  EXPECT_TRUE(context_->event("get_auth_status_error"));
  // The deleted account's profile reads, with its address and deletion time.
  models::UserProfile deleted = value(run(backend_->account().getUser()));
  EXPECT_EQ(deleted.email, "gus@example.com");
  EXPECT_TRUE(deleted.deleteTime);

  value(run(backend_->account().restoreDeletedUser()));
  EXPECT_EQ(run(backend_->signIn().getAuthStatus()).kind, AuthStatus::Kind::accepted);
  EXPECT_FALSE(value(run(backend_->account().getUser())).deleteTime);

  // The account is active again by now, so a second restore must fail and leave an error event
  // behind.
  auto again = run(backend_->account().restoreDeletedUser());  // nothing to restore
  ASSERT_FALSE(again.ok());
  EXPECT_TRUE(context_->event("restore_deleted_user_error"));

  // A second backend with a session that has no account behind it; its events still land in the
  // same context_.
  auto anonymous = makeBackend();
  signIn(*anonymous);
  auto refused = run(anonymous->account().softDeleteUser());
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(context_->event("delete_user_account_error"));  // not the method's name
}

TEST_F(AccountProcedures, ASecondFactorIsVerifiedWithAnAuthenticatorOrASecurityKey) {
  signInWithGoogle(*backend_, "hal+mfa@example.com");
  auto devices = value(run(backend_->account().listMfaDevices()));
  // The indexes matter below: 0 is the authenticator app and 1 the security key.
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "Authenticator app");
  EXPECT_EQ(devices[0].deviceType, auth_mgmt::TOTP);
  EXPECT_FALSE(devices[0].lastUsedSeconds);
  EXPECT_EQ(devices[1].deviceType, auth_mgmt::WEB_AUTHN);

  // An authenticator app has no challenge to answer, so starting succeeds with an empty string.
  EXPECT_EQ(value(run(backend_->account().startMfaVerification(devices[0].deviceID, "accounts.example"))), "");
  // A wrong code leaves the second factor pending but does not end the attempt: the right code is
  // accepted below without starting again.
  auto wrong = run(backend_->account().finishMfaVerification("000000", "", "accounts.example"));
  ASSERT_FALSE(wrong.ok());
  EXPECT_TRUE(context_->event("finish_mfa_verification_error"));
  EXPECT_EQ(run(backend_->signIn().getAuthStatus()).recoverable, RecoverableAuthState::needMFA);
  value(run(backend_->account().finishMfaVerification(devbackend::kDevOneTimePassword, "", "accounts.example")));
  EXPECT_EQ(run(backend_->signIn().getAuthStatus()).kind, AuthStatus::Kind::accepted);

  // A second session of the same account verifies with the security key.
  signInWithGoogle(*backend_, "hal+mfa@example.com");
  // The device ids listed in the first session are used again here, since they belong to the
  // account and not to the session. Unlike the authenticator, the key must be given a challenge.
  const std::string challenge =
      value(run(backend_->account().startMfaVerification(devices[1].deviceID, "accounts.example")));
  ASSERT_FALSE(challenge.empty());
  // The security key uses the second argument and leaves the code empty. The challenge is put into
  // the object without quotes, so it has to be a JSON value already.
  value(run(backend_->account().finishMfaVerification("", "{\"response\":" + challenge + "}", "accounts.example")));
  EXPECT_EQ(run(backend_->signIn().getAuthStatus()).kind, AuthStatus::Kind::accepted);
}

}  // namespace
}  // namespace zorb::backend
