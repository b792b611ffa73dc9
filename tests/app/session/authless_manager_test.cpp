#include "app/session/authless_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/session/anonymous_key.h"
#include "app/session/auth_status_text.h"
#include "app/session/authless_account.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"
#include "platform/runtime/task_group.h"
#include "app/session/session_fixture.h"

namespace zorb::session {
namespace {

using Outcome = SessionOutcome<AuthlessCredentials>;
using testing::run;

class AuthlessManagerTest : public testing::SessionFixture {
 protected:
  AuthlessManager manager(std::shared_ptr<backend::ZorbBackend> backend = nullptr) {
    return AuthlessManager(backend ? backend : makeBackend(), keychain_, log_.sink(), runtime::RealClock::shared());
  }

  std::optional<AuthlessAccount> stored() {
    auto data = keychain_->getData(kAuthlessAccountKey);
    if (!data) return std::nullopt;
    auto account = foundation::JsonDecoder().decode<AuthlessAccount>(*data);
    return account ? std::optional(*account) : std::nullopt;
  }

  // Stores an account the development backend has never seen.
  AuthlessAccount storeUnknownAccount() {
    auto key = AnonymousKey::generate();
    AuthlessAccount account{key->secret(), "anon-999"};
    EXPECT_TRUE(keychain_->setData(kAuthlessAccountKey, *foundation::JsonEncoder().encode(account)));
    return account;
  }

  // Whether the server accepts the credentials as headers of a call.
  bool serverAccepts(const AuthlessCredentials& c) {
    auto backend = makeBackend();
    backend->setHeaders({{"x-anonuserid", c.anonUserID}, {"x-challenge", c.challenge}, {"x-signature", c.signature}});
    return run(backend->signIn().getAuthStatus()).kind == AuthStatus::Kind::accepted;
  }

  void recordKeychainOperations() {
    keychain_->setFailureHook([this](keychain::Operation op, std::string_view) -> std::optional<Error> {
      operations_.push_back(op);
      return std::nullopt;
    });
  }
  std::vector<keychain::Operation> operations_;
};

TEST_F(AuthlessManagerTest, FirstRunCreatesAndStoresAnAccountWhoseCredentialsTheServerAccepts) {
  auto m = manager();
  Outcome outcome = run(m.fetchCredentials());
  ASSERT_FALSE(failureOf(outcome)) << describe(*failureOf(outcome));
  const auto& credentials = outcome.value();
  EXPECT_EQ(calls("create_anon_user"), 1);
  EXPECT_EQ(calls("create_anon_user_challenge"), 1);
  EXPECT_TRUE(log_.has("Creating new credentials"));

  auto account = stored();
  ASSERT_TRUE(account);
  EXPECT_EQ(account->anonUserID, credentials.anonUserID);
  auto signature = foundation::base64Decode(credentials.signature);
  ASSERT_TRUE(signature);
  EXPECT_EQ(signature->size(), 64u);
  EXPECT_EQ(credentials.signature.size(), 88u);
  auto challenge = foundation::base64Decode(credentials.challenge);
  auto key = AnonymousKey::fromSecret(account->privateKeyData);
  EXPECT_TRUE(AnonymousKey::verify(key->compressedPublicKey(), std::string(challenge->begin(), challenge->end()),
                                   std::string(signature->begin(), signature->end())));
  EXPECT_TRUE(serverAccepts(credentials));
}

TEST_F(AuthlessManagerTest, AStoredAccountAnswersOneChallengeWithoutWriting) {
  auto first = run(manager().fetchCredentials()).value();
  recordKeychainOperations();
  auto m = manager();
  Outcome again = run(m.fetchCredentials());
  ASSERT_FALSE(failureOf(again));
  EXPECT_EQ(again.value().anonUserID, first.anonUserID);
  EXPECT_NE(again.value().challenge, first.challenge);
  EXPECT_EQ(calls("create_anon_user"), 1);
  EXPECT_EQ(calls("create_anon_user_challenge"), 2);
  EXPECT_EQ(operations_, std::vector<keychain::Operation>{keychain::Operation::Read});
  EXPECT_TRUE(log_.has("Got credentials from cache, trying challenge"));
  EXPECT_TRUE(serverAccepts(again.value()));
}

TEST_F(AuthlessManagerTest, AnAccountTheServerRejectsIsSetAsideAndReplaced) {
  storeUnknownAccount();
  const std::string before = *keychain_->getData(kAuthlessAccountKey);
  auto m = manager();
  Outcome outcome = run(m.fetchCredentials());
  ASSERT_FALSE(failureOf(outcome));
  EXPECT_TRUE(log_.has("Existing authless credentials were bad, trying to create new one: ",
                       telemetry::LogLevel::warning));
  EXPECT_NE(outcome.value().anonUserID, "anon-999");
  EXPECT_EQ(stored()->anonUserID, outcome.value().anonUserID);
  // The rejected key is kept beside the new one (the server may not be the
  // one that made it), never overwritten.
  std::size_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(keychain_->folder())) {
    std::ifstream in(entry.path());
    kept += std::string(std::istreambuf_iterator<char>(in), {}) == before;
  }
  EXPECT_EQ(kept, 1u);
  EXPECT_TRUE(log_.has("The rejected anonymous account's keychain item \"authlessAccount\" is kept aside as ",
                       telemetry::LogLevel::warning));
}

TEST_F(AuthlessManagerTest, AStoredAccountSurvivesFailuresThatAreNotARejection) {
  const AuthlessAccount account = storeUnknownAccount();
  const std::string before = *keychain_->getData(kAuthlessAccountKey);

  // The server cannot be reached: the account stays, nothing is created.
  auto offline = manager(offlineBackend());
  Outcome unreachable = run(offline.fetchCredentials());
  ASSERT_TRUE(failureOf(unreachable));
  EXPECT_FALSE(isDefinitiveRejection(*failureOf(unreachable)));
  EXPECT_EQ(calls("create_anon_user"), 0);

  // The server fails for a reason of its own.
  auto busy = makeBackend();
  busy->setHeaders({{"x-devbackend-fault", "status:14:overloaded@0"}});
  auto m = manager(busy);
  ASSERT_TRUE(failureOf(run(m.fetchCredentials())));
  EXPECT_EQ(calls("create_anon_user"), 0);

  // The keychain cannot be read.
  keychain_->setFailureHook([](keychain::Operation op, std::string_view) -> std::optional<Error> {
    if (op == keychain::Operation::Read) return Error("keychain", "locked", keychain::kIoFailure);
    return std::nullopt;
  });
  Outcome locked = run(manager().fetchCredentials());
  ASSERT_TRUE(failureOf(locked));
  EXPECT_EQ(std::get<Error>(*failureOf(locked)).code(), keychain::kIoFailure);
  keychain_->setFailureHook(nullptr);

  EXPECT_EQ(*keychain_->getData(kAuthlessAccountKey), before);
  EXPECT_FALSE(log_.has("Existing authless credentials were bad"));
}

TEST_F(AuthlessManagerTest, UndecodableStoredDataIsSetAsideByNameAndANewAccountMade) {
  ASSERT_TRUE(keychain_->setData(kAuthlessAccountKey, R"({"anonUserID":"a"})"));
  Outcome outcome = run(manager().fetchCredentials());
  ASSERT_FALSE(failureOf(outcome)) << describe(*failureOf(outcome));
  EXPECT_TRUE(log_.has("Keychain item \"authlessAccount\" does not decode", telemetry::LogLevel::warning));
  EXPECT_EQ(calls("create_anon_user"), 1);
  EXPECT_EQ(stored()->anonUserID, outcome.value().anonUserID);
  // The bad item is kept beside the new one, never overwritten.
  std::size_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(keychain_->folder())) {
    std::ifstream in(entry.path());
    kept += std::string(std::istreambuf_iterator<char>(in), {}) == R"({"anonUserID":"a"})";
  }
  EXPECT_EQ(kept, 1u);
}

TEST_F(AuthlessManagerTest, ManagersSharingAKeychainMakeOneAccount) {
  // Two managers, each with a keychain of its own on one folder, as two
  // processes of one home have: only the lock across processes keeps them
  // from making an account each.
  auto first = manager();
  AuthlessManager second(makeBackend(), openKeychain(), log_.sink(), runtime::RealClock::shared());
  auto both = [](AuthlessManager* a, AuthlessManager* b) -> runtime::Task<std::vector<Outcome>> {
    std::vector<runtime::Task<Outcome>> calls;
    calls.push_back(a->fetchCredentials());
    calls.push_back(b->fetchCredentials());
    co_return co_await runtime::whenAll(std::move(calls));
  };
  std::vector<Outcome> outcomes = run(both(&first, &second));
  ASSERT_EQ(outcomes.size(), 2u);
  ASSERT_FALSE(failureOf(outcomes[0]));
  ASSERT_FALSE(failureOf(outcomes[1]));
  EXPECT_EQ(calls("create_anon_user"), 1);
  EXPECT_EQ(outcomes[0].value().anonUserID, outcomes[1].value().anonUserID);
}

TEST_F(AuthlessManagerTest, AFailedWriteOfANewAccountFailsTheCall) {
  keychain_->setFailureHook([](keychain::Operation op, std::string_view) -> std::optional<Error> {
    if (op == keychain::Operation::Write) return Error("keychain", "full", keychain::kIoFailure);
    return std::nullopt;
  });
  Outcome outcome = run(manager().fetchCredentials());
  ASSERT_TRUE(failureOf(outcome));
  EXPECT_EQ(calls("create_anon_user"), 1);
  keychain_->setFailureHook(nullptr);
  EXPECT_FALSE(stored());
}

runtime::Task<std::vector<Outcome>> fetchTwice(AuthlessManager* m) {
  std::vector<runtime::Task<Outcome>> calls;
  calls.push_back(m->fetchCredentials());
  calls.push_back(m->fetchCredentials());
  co_return co_await runtime::whenAll(std::move(calls));
}

TEST_F(AuthlessManagerTest, ConcurrentCallsShareOneNewAccount) {
  auto m = manager();
  std::vector<Outcome> outcomes = run(fetchTwice(&m));
  ASSERT_EQ(outcomes.size(), 2u);
  ASSERT_FALSE(failureOf(outcomes[0]));
  ASSERT_FALSE(failureOf(outcomes[1]));
  EXPECT_EQ(calls("create_anon_user"), 1);
  EXPECT_EQ(outcomes[0].value().anonUserID, outcomes[1].value().anonUserID);
}

}  // namespace
}  // namespace zorb::session
