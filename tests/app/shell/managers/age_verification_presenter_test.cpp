#include "app/shell/managers/age_verification_presenter.h"

#include <gtest/gtest.h>

#include "platform/foundation/json_document.h"
#include "platform/foundation/temp_folder.h"
#include "platform/runtime/clock.h"

namespace zorb::shell {
namespace {

using foundation::testing::TempFolder;

// The app in 2026 (the year the rules below count from).
class AgeVerificationTest : public ::testing::Test {
 protected:
  AgeVerificationTest() {
    store_ = std::move(*foundation::UserDefaults::open(folder_ / "settings.json"));
    clock_.setWallNow(std::chrono::sys_days(std::chrono::year(2026) / 6 / 1));
    chat::UserManagerDependencies d;
    d.loop = &loop_;
    d.store = store_.get();
    users_ = chat::UserManager::create(std::move(d));
    AgeVerificationHooks hooks;
    hooks.dynamicConfig = [this](const std::string& name) {
      return name == "settings" ? settingsConfig_ : foundation::Json::object();
    };
    hooks.event = [this](const std::string& name, const foundation::Json& p) { events_.push_back(name + p.dump()); };
    hooks.setSheetShown = [this](bool shown) { sheet_ = shown; };
    hooks.showError = [this](std::string title, std::optional<std::string> message) {
      errors_.push_back(title + "|" + message.value_or(""));
    };
    hooks.signOut = [this] { ++signOuts_; };
    presenter_ = std::make_unique<AgeVerificationPresenter>(hooks, users_);
    sub_ = requests_.sink([this](const auto& o) { presenter_->receive(o); });
  }

 public:
  TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<chat::UserManager> users_;
  std::unique_ptr<AgeVerificationPresenter> presenter_;
  runtime::PassthroughSubject<std::optional<session::ShowAgeVerificationOptions>> requests_;
  runtime::Cancellable sub_;
  foundation::Json settingsConfig_ = foundation::Json::object();
  std::vector<std::string> events_;
  std::vector<std::string> errors_;
  bool sheet_ = false;
  int signOuts_ = 0;
};

TEST_F(AgeVerificationTest, BirthYearRules) {
  EXPECT_TRUE(users_->birthYearMeetsMinimumAge(13, 2010));
  EXPECT_FALSE(users_->birthYearMeetsMinimumAge(18, 2010));
  EXPECT_FALSE(users_->birthYearMeetsMinimumAge(18, std::numeric_limits<std::int64_t>::min()));
  EXPECT_FALSE(users_->meetsConfiguredMinimumAge()) << "an unknown year meets nothing";
  models::UserProfile vane;
  vane.vaneUsername = "ada";
  users_->set(chat::keys::cachedUserProfile, vane);
  EXPECT_TRUE(users_->meetsConfiguredMinimumAge());
  EXPECT_EQ(users_->knownBirthYear(), std::nullopt);
  users_->set(chat::keys::anonUserBirthYear, std::optional<std::int64_t>(1990));
  EXPECT_EQ(users_->knownBirthYear(), std::nullopt) << "a cached profile hides the anonymous year";
}

TEST_F(AgeVerificationTest, AnEntryUnderTheAgeIsStoredAndEndsTheWaitAsNotVerified) {
  std::optional<bool> verified;
  waitForBirthYear18Verification(*users_, requests_, [&](bool v) { verified = v; });
  EXPECT_TRUE(sheet_);
  EXPECT_EQ(events_.back(), R"(age_verification_shown_18plus{"birthYear":null})");
  presenter_->yearEntered(2012);
  EXPECT_EQ(verified, false);
  EXPECT_EQ(errors_, std::vector<std::string>{"Age restriction|The mode you selected is only available for 18+"});
  EXPECT_EQ(users_->get(chat::keys::anonUserBirthYear), 2012);
  presenter_->dismissErrorAlert();
  EXPECT_EQ(signOuts_, 0);
}

TEST_F(AgeVerificationTest, EveryWayTheCheckEndsReleasesTheWaitingCaller) {
  const struct {
    const char* name;
    std::function<void(AgeVerificationTest&)> act;
    bool expected;
  } cases[] = {
      {"adult year", [](AgeVerificationTest& t) { t.presenter_->yearEntered(1980); }, true},
      {"sheet dismissed", [](AgeVerificationTest& t) { t.requests_.send(std::nullopt); }, false},
      {"newer wait", [](AgeVerificationTest& t) { t.users_->awaitBirthYearEntry(13, [](bool) {}); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<bool> verified;
    waitForBirthYear18Verification(*users_, requests_, [&](bool v) { verified = v; });
    c.act(*this);
    EXPECT_EQ(verified, c.expected);
    users_->set(chat::keys::anonUserBirthYear, std::nullopt);
  }
}

TEST_F(AgeVerificationTest, APrecheckFailureOrSwitchedOffCheckEndsTheWaitAtOnce) {
  users_->set(chat::keys::anonUserBirthYear, std::optional<std::int64_t>(2015));
  std::optional<bool> verified;
  waitForBirthYear18Verification(*users_, requests_, [&](bool v) { verified = v; });
  EXPECT_EQ(verified, false);
  EXPECT_FALSE(sheet_);
  ASSERT_EQ(errors_.size(), 1u);

  settingsConfig_ = {{"is_age_verification_enabled", false}};
  users_->set(chat::keys::anonUserBirthYear, std::nullopt);
  verified.reset();
  waitForBirthYear18Verification(*users_, requests_, [&](bool v) { verified = v; });
  EXPECT_EQ(verified, false);
  EXPECT_FALSE(sheet_);
}

TEST_F(AgeVerificationTest, AFailedPrecheckSignsOutWhenTheRequestSaysSo) {
  users_->set(chat::keys::anonUserBirthYear, std::optional<std::int64_t>(2020));
  session::ShowAgeVerificationOptions options;
  options.minimumAge = 13;
  options.kickUserOutOnFail = true;
  requests_.send(options);
  EXPECT_EQ(errors_, std::vector<std::string>{"Verification failed|"});
  presenter_->dismissErrorAlert();
  EXPECT_EQ(signOuts_, 1);
}

}  // namespace
}  // namespace zorb::shell
