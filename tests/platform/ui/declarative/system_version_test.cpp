/*
 * Checks how version texts are parsed and that the current version is a shared setting, read when
 * a value is built.
 */
#include "platform/ui/declarative/system_version.h"

#include <gtest/gtest.h>

namespace zorb::ui {
namespace {

TEST(SystemVersionTest, ReadsVersionTextsAndRefusesTheRest) {
  // A lone number gets minor 0, so "18" equals 18.0; an unfinished "18." or a third part yields
  // nullopt.
  const struct {
    const char* text;
    std::optional<SystemVersion> parsed;
  } cases[] = {{"18", SystemVersion{18, 0}}, {"17.4", SystemVersion{17, 4}}, {"26.1", SystemVersion{26, 1}},
               {"", std::nullopt},           {"x", std::nullopt},           {"18.", std::nullopt},
               {"-1", std::nullopt},         {"18.2.1", std::nullopt},      {"18a", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(SystemVersion::parse(c.text), c.parsed) << c.text;
}

TEST(SystemVersionTest, TheSettingIsWhatViewsBuiltLaterTake) {
  const SystemVersion before = SystemVersion::current();
  SystemVersion::setCurrent({17, 0});
  // The default initializer runs for each Options{}, so each one reads the setting of that moment.
  struct Options {
    SystemVersion system = SystemVersion::current();
  };
  EXPECT_FALSE(Options{}.system.isAtLeast(18));
  SystemVersion::setCurrent({26, 0});
  EXPECT_TRUE(Options{}.system.isAtLeast(26));
  // Put back because the setting outlives this test.
  SystemVersion::setCurrent(before);
}

}  // namespace
}  // namespace zorb::ui
