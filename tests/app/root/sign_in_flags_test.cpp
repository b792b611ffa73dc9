// The sign-in screen of the assembled app and the remote flags: with the
// gate "allow_authless" off the screen has no Skip button; when the flag
// values change to turn it on and the app announces the update, the screen
// reads the gate again and shows Skip, without being left or drawn anew.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/shell/view_model.h"
#include "platform/featureflags/feature_flag_client.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class SignInFlagsTest : public testing::RunningAppFixture {
 protected:
  void addFlagValues(nlohmann::json& values) override { values["feature_gates"]["allow_authless"] = false; }

  // The flag service's new values for this device: the gate turned on in
  // the values the client reads, fetched again for the same user, then
  // announced as the app announces every update.
  void turnOnAnonymousUse() {
    std::ifstream in(flags_);
    auto values = nlohmann::json::parse(in);
    in.close();
    values["feature_gates"]["allow_authless"] = true;
    ASSERT_TRUE(static_cast<bool>(std::ofstream(flags_) << values.dump()));
    // The client belongs to the app; its update is what the flag service's
    // periodic fetch does.
    auto& flags = const_cast<featureflags::FeatureFlagClient&>(app_->featureFlags());
    featureflags::FeatureFlagUser user = flags.user().value_or(featureflags::FeatureFlagUser{});
    flags.updateUser(user, [this](std::optional<std::string> error) {
      ASSERT_FALSE(error) << *error;
      app_->viewModel().featureFlagsUpdated.send({});
    });
  }
};

TEST_F(SignInFlagsTest, AFlagUpdateThatAllowsAnonymousUseShowsSkipOnTheSignInScreen) {
  ASSERT_TRUE(waitUntil(
      [&] {
        answerPrompts();
        return shown(ui::byId("login.google")) != nullptr;
      },
      60s));
  // The screen's text has come in, and still no Skip.
  settle(3);
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("login.google")) != nullptr; }));
  EXPECT_EQ(hands_->find(ui::byId("onboarding.skip")), nullptr) << "Skip shows with anonymous use off";

  turnOnAnonymousUse();
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("onboarding.skip")) != nullptr; }))
      << "the flag update did not bring Skip\n" << hands_->dump();
  EXPECT_TRUE(app_->checkGate("allow_authless"));
}

}  // namespace
}  // namespace zorb::root
