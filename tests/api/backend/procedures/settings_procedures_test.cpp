#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"
#include "api/backend/recorded_event.h"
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
  auto fresh = testing::run(backend->settings().getUserSettings());
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(fresh.value(), UserSettings{});  // nothing set yet: all absent

  ASSERT_TRUE(testing::run(backend->settings().setUserSettings(false, false, false)).ok());
  auto read = testing::run(backend->settings().getUserSettings());
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), (UserSettings{.excludeFromTraining = false,
                                             .allowVanePersonalization = false,
                                             .enableMemory = false}));

  EXPECT_TRUE(testing::run(backend->settings().addMobileDeviceNotificationToken("apns-token")).ok());
  auto empty = testing::run(backend->settings().addMobileDeviceNotificationToken(""));
  ASSERT_FALSE(empty.ok());
  EXPECT_TRUE(context_->event("add_mobile_device_notification_token_error"));
}

}  // namespace
}  // namespace zorb::backend
