// The settings context the running app fills, on a real session model
// against the development backend: every row of the list leads to a page,
// and the pages act on the app's own session.
#include "app/shell/settings/settings_app_context.h"

#include <gtest/gtest.h>

#include "app/session/model_fixture.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/temp_folder.h"

namespace zorb::shell::settings {
namespace {

// The members below are destroyed in reverse order, so users_ goes before the store and the flag
// client it holds raw pointers to. The model comes from the base class and outlives them all. Keep
// users_ declared last.
class SettingsAppContextTest : public session::testing::ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    makeModel();
    (void)complete(model_->setUpAuthlessCredentials());
    auto opened = foundation::UserDefaults::open(folder_.path() / "settings.json");
    ASSERT_TRUE(opened);
    store_ = std::move(*opened);
    chat::UserManagerDependencies d;
    // The manager gets raw pointers to the loop, the store and the flag client, so store_ must be
    // opened before this point.
    d.loop = &loop_;
    d.store = store_.get();
    d.flags = &flags_;
    // The backend is looked up through model_ when the manager asks for it, not captured once
    // here.
    d.backend = [this] { return model_->backend(); };
    d.log = [](std::string_view, telemetry::LogLevel) {};
    users_ = chat::UserManager::create(std::move(d));
  }
  // Builds a new struct on each call around the same model and manager, so a test can change one
  // field before making its context without touching the fixture.
  SettingsAppParts parts() {
    SettingsAppParts p;
    p.loop = &loop_;
    p.session = model_;
    p.userManager = users_;
    p.flags = &flags_;
    p.startNewConversation = [] {};
    p.clearLastCompanion = [] {};
    return p;
  }

  foundation::testing::TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  featureflags::FeatureFlagClient flags_{runtime::RealClock::shared()};
  std::shared_ptr<chat::UserManager> users_;
};

TEST_F(SettingsAppContextTest, EveryDestinationHasAPageAndThePagesUseTheSession) {
  auto context = makeSettingsContext(parts());
  // This list is written by hand: a destination added to the enum is not checked until it is added
  // here too.
  for (SettingsDestination d : {SettingsDestination::appearance, SettingsDestination::customizeZorb,
                                SettingsDestination::soundsAndHaptics, SettingsDestination::advanced,
                                SettingsDestination::deletedConversations, SettingsDestination::dataControls,
                                SettingsDestination::kidsMode, SettingsDestination::moreInfo,
                                SettingsDestination::userEdit, SettingsDestination::companions,
                                SettingsDestination::sharedLinks}) {
    EXPECT_TRUE(hasSettingsPage(*context, d)) << settingsDestinationTitle(d);
  }
  EXPECT_EQ(context->sharedLinks->backend(), model_->backend());
  EXPECT_EQ(context->dataControls->userManager, users_);

  // Kids mode's PIN is the session's salted verifier, not a copy of its own.
  ASSERT_TRUE(context->kidsMode);
  EXPECT_FALSE(context->kidsMode->pin.has());
  // The PIN is set through the page and read back through the model, then removed through the page
  // and found gone from the model. That round trip would fail if the page kept its own PIN.
  ASSERT_TRUE(context->kidsMode->pin.set("4321"));
  EXPECT_TRUE(model_->kidsModePin().has());
  EXPECT_TRUE(model_->kidsModePin().verify("4321"));
  EXPECT_FALSE(context->kidsMode->pin.verify("1234"));
  context->kidsMode->pin.remove();
  EXPECT_FALSE(model_->kidsModePin().has());
}

TEST_F(SettingsAppContextTest, ASavedProfileComesBackIntoTheUserManager) {
  auto context = makeSettingsContext(parts());
  ASSERT_TRUE(context->editUser->refreshUserProfile);
  context->editUser->refreshUserProfile();
  // The profile arrives while the loop runs, so the test waits for it. The check after the wait
  // fails the test if runUntil returns without one.
  runUntil([&] { return users_->userProfile.value().has_value(); });
  EXPECT_TRUE(users_->userProfile.value().has_value());
}

TEST_F(SettingsAppContextTest, WithoutASessionThereIsNoKidsModePageAndNoSignOut) {
  SettingsAppParts p = parts();
  // Only the session is taken out. The user manager can still reach a backend through model_, so
  // the null backend expected below shows that shared links depend on the session in the parts.
  p.session = nullptr;
  auto context = makeSettingsContext(p);
  EXPECT_FALSE(hasSettingsPage(*context, SettingsDestination::kidsMode));
  EXPECT_FALSE(context->logout);
  EXPECT_EQ(context->sharedLinks->backend(), nullptr);
}

}  // namespace
}  // namespace zorb::shell::settings
