#include <gtest/gtest.h>

#include "api/backend/zorb_backend.h"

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

}  // namespace
}  // namespace zorb::backend
