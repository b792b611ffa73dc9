/*
 * Checks settingsSections, which turns one SettingsListInputs into the titled sections and rows of
 * the settings list, without building a view. The first two tests run tables of inputs and compare
 * the labels of one section, while the last looks at the end of the default list. Labels are
 * compared as ordered lists, so a row in the wrong place fails just as a missing one does.
 */
#include "app/shell/settings/settings_rows.h"

#include <gtest/gtest.h>

namespace zorb::shell::settings {
namespace {

std::vector<std::string> labels(const SettingsSection& s) {
  std::vector<std::string> out;
  for (const SettingsRow& r : s.rows) out.push_back(r.label);
  return out;
}

// Returns the first section with exactly this title, or null. The pointer leads into the caller's
// vector, so that vector must be kept in a variable for as long as the result is used.
const SettingsSection* find(const std::vector<SettingsSection>& sections, const std::string& title) {
  for (const auto& s : sections) {
    if (s.title == title) return &s;
  }
  return nullptr;
}

TEST(SettingsRowsTest, GeneralRowsFollowTheGatesAgeAndKidsMode) {
  // Inputs a case does not name keep their defaults. Two rules show only in the expected rows:
  // with both support gates on, Help & Support takes the place of Report an Issue, and Enable NSFW
  // needs a known birth year, the 18 check and kids mode off. A missing year hides it even when
  // birthYearMeets18 is true.
  static const struct {
    const char* name;
    SettingsListInputs in;
    std::vector<std::string> rows;
  } cases[] = {
      {"nothing on", {}, {"Appearance", "Kids Mode", "Haptics", "App Language"}},
      {"every gate",
       {.customizeZorbEnabled = true, .customerSupportEnabled = true, .reportIssueInSettingsEnabled = true,
        .advancedSettingsEnabled = true},
       {"Appearance", "Customize Zorb", "Kids Mode", "Haptics", "App Language", "Help & Support", "Advanced"}},
      {"report only", {.reportIssueInSettingsEnabled = true},
       {"Appearance", "Kids Mode", "Haptics", "App Language", "Report an Issue"}},
      {"adult", {.birthYear = 2000, .birthYearMeets18 = true},
       {"Appearance", "Kids Mode", "Haptics", "App Language", "Enable NSFW"}},
      {"adult in kids mode", {.birthYear = 2000, .birthYearMeets18 = true, .kidsMode = true},
       {"Appearance", "Kids Mode", "Haptics", "App Language"}},
      {"seventeen", {.birthYear = 2009, .birthYearMeets18 = false},
       {"Appearance", "Kids Mode", "Haptics", "App Language"}},
      {"unknown age", {.birthYear = std::nullopt, .birthYearMeets18 = true},
       {"Appearance", "Kids Mode", "Haptics", "App Language"}},
  };
  for (const auto& c : cases) {
    const auto sections = settingsSections(c.in);
    ASSERT_NE(find(sections, "General"), nullptr);
    EXPECT_EQ(labels(*find(sections, "General")), c.rows) << c.name;
  }
}

TEST(SettingsRowsTest, TheVoiceSectionNeedsTheConfigToForceVoiceMode) {
  static const struct {
    const char* name;
    SettingsListInputs in;
    // No value means the section must be absent altogether, which is not the same as a section
    // with no rows.
    std::optional<std::vector<std::string>> rows;
  } cases[] = {
      {"no config", {.speechRecognitionEnabled = true, .avatarsEnabled = true}, std::nullopt},
      {"not forced", {.speechRecognitionEnabled = true, .avatarsEnabled = true, .forceEnableVoiceMode = false},
       std::nullopt},
      {"forced, gates off", {.forceEnableVoiceMode = true}, std::vector<std::string>{"Open App in Voice Mode"}},
      {"forced, gates on", {.speechRecognitionEnabled = true, .avatarsEnabled = true, .forceEnableVoiceMode = true},
       std::vector<std::string>{"Enable Dictation", "Companions", "Open App in Voice Mode"}},
  };
  for (const auto& c : cases) {
    const auto sections = settingsSections(c.in);
    const SettingsSection* voice = find(sections, "Voice");
    EXPECT_EQ(voice != nullptr, c.rows.has_value()) << c.name;
    // Labels are compared only when both sides exist; a mismatch in presence has already been
    // reported by the line above.
    if (voice && c.rows) {
      EXPECT_EQ(labels(*voice), *c.rows) << c.name;
    }
  }
}

TEST(SettingsRowsTest, DataRowsAndSignOutCloseTheList) {
  const auto sections = settingsSections({});
  ASSERT_GE(sections.size(), 3u);
  EXPECT_EQ(labels(*find(sections, "Data & Information")),
            (std::vector<std::string>{"Share Links", "Data Controls", "Terms of Use", "Privacy Policy", "Recently Deleted"}));
  // The closing section has an empty title, so it is found by its position instead of by name.
  const SettingsSection& last = sections.back();
  EXPECT_TRUE(last.title.empty());
  ASSERT_EQ(last.rows.size(), 1u);
  EXPECT_EQ(last.rows[0].label, "Sign Out");
  EXPECT_TRUE(last.rows[0].destructive);
  EXPECT_FALSE(last.rows[0].showChevron);
}

}  // namespace
}  // namespace zorb::shell::settings
