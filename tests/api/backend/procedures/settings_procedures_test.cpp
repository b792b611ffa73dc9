#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"
#include "api/backend/zorb_backend.h"
#include "zorb_api/settings.pb.h"

namespace zorb::backend {
namespace {

TEST(SettingsProceduresTest, SwitchesKeepTheirPresence) {
  zorb_api::UserSettings wire;
  wire.set_exclude_from_training(false);
  wire.set_allow_share_indexing(true);
  UserSettings s = userSettingsFromWire(wire);
  EXPECT_EQ(s.excludeFromTraining, false);  // present and false
  EXPECT_FALSE(s.enableMemory);             // absent stays absent
  EXPECT_FALSE(s.allowVanePersonalization);
  EXPECT_EQ(s.allowShareIndexing, true);
  EXPECT_FALSE(s.preferencesJson);

  wire.mutable_preferences()->set_string_value("dark");
  EXPECT_EQ(userSettingsFromWire(wire).preferencesJson, "\"dark\"");
}

using SettingsProcedures = testing::BackendFixture;

TEST_F(SettingsProcedures, SwitchesWrittenFalseComeBackPresentAndTheRestStaysAbsent) {
  auto backend = makeBackend();
  signIn(*backend);
  auto fresh = testing::run(backend->getUserSettings());
  ASSERT_EQ(fresh.index(), 0u);
  EXPECT_EQ(std::get<0>(fresh), UserSettings{});  // nothing set yet: all absent

  ASSERT_EQ(testing::run(backend->setUserSettings(false, false, false)).index(), 0u);
  auto read = testing::run(backend->getUserSettings());
  ASSERT_EQ(read.index(), 0u);
  EXPECT_EQ(std::get<0>(read), (UserSettings{.excludeFromTraining = false,
                                             .allowVanePersonalization = false,
                                             .enableMemory = false}));

  EXPECT_EQ(testing::run(backend->addMobileDeviceNotificationToken("apns-token")).index(), 0u);
  auto empty = testing::run(backend->addMobileDeviceNotificationToken(""));
  ASSERT_EQ(empty.index(), 1u);
  EXPECT_TRUE(context_->event("add_mobile_device_notification_token_error"));
}

}  // namespace
}  // namespace zorb::backend
