// The presets row: which companion chip leads it (gate, setting, the last
// companion's adult flag against kids mode, adult content and birth year,
// the visible characters), the chips' icons, and what a tap reports and
// hands on.
#include "app/voice/screen/voice_presets_view.h"

#include <gtest/gtest.h>

#include "tests/app/voice/screen/voice_screen_fixture.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;
using testing::shows;

// The last field is the adult flag: true here, then unset, then false for the other two. The first
// field is the id the cases compare against.
const VoiceCompanionCharacter kAdult{"vex", "Vex", "vex", true};
const VoiceCompanionCharacter kUnmarked{"mo", "Mo", "mo", std::nullopt};
const VoiceCompanionCharacter kAnyone{"ara", "Ara", "ara", false};
const VoiceCompanionCharacter kFirstVisible{"rudi", "Rudi", "rudi", false};

// Every visible list that isn't empty holds only kFirstVisible, so an expected "rudi" means the
// last companion was passed over, while "vex", "mo" or "ara" means it was accepted.
TEST(VoicePresetsViewTest, CompanionChipChoice) {
  static const struct {
    const char* name;
    bool gate;
    bool enableCharacters;
    std::optional<VoiceCompanionCharacter> last;
    // These limits matter only for adult or unmarked companions: the "last for everyone" row has
    // kids mode on, adult content off and no birth year, yet still expects "ara".
    bool kids, nsfwVoice;
    // The rig fixes the current year at 2026, so 2008 gives 2026 - 2008 = 18 and passes, while
    // 2009 gives 17 and falls back.
    std::optional<int> birthYear;
    // Nullopt stands for a list that has not loaded and an empty vector for a loaded list with
    // nobody in it; without a last companion, both must give no chip.
    std::optional<std::vector<VoiceCompanionCharacter>> visible;
    std::optional<std::string> expected;
  } cases[] = {
      {"gate off", false, true, kAnyone, false, true, 1990, std::vector{kFirstVisible}, std::nullopt},
      {"characters off", true, false, kAnyone, false, true, 1990, std::vector{kFirstVisible}, std::nullopt},
      {"last for everyone", true, true, kAnyone, true, false, std::nullopt, std::vector{kFirstVisible}, "ara"},
      {"adult, grown-up user", true, true, kAdult, false, true, 1990, std::vector{kFirstVisible}, "vex"},
      {"adult, exactly 18", true, true, kAdult, false, true, 2008, std::vector{kFirstVisible}, "vex"},
      {"adult, 17", true, true, kAdult, false, true, 2009, std::vector{kFirstVisible}, "rudi"},
      {"adult, kids mode", true, true, kAdult, true, true, 1990, std::vector{kFirstVisible}, "rudi"},
      {"adult, adult content off", true, true, kAdult, false, false, 1990, std::vector{kFirstVisible}, "rudi"},
      // An unknown age never meets the age requirement.
      {"adult, no birth year", true, true, kAdult, false, true, std::nullopt, std::vector{kFirstVisible}, "rudi"},
      {"unmarked counts as adult", true, true, kUnmarked, false, false, 1990, std::vector{kFirstVisible}, "rudi"},
      {"unmarked, allowed", true, true, kUnmarked, false, true, 1990, std::vector{kFirstVisible}, "mo"},
      {"no last, no companions loaded", true, true, std::nullopt, false, true, 1990, std::nullopt, std::nullopt},
      {"no last, none visible", true, true, std::nullopt, false, true, 1990,
       std::vector<VoiceCompanionCharacter>{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig for each case keeps gates and settings from leaking into the next one.
    testing::VoiceScreenRig rig;
    if (c.gate) rig.gates.insert("ios_show_avatar_presets_voice_mode");
    // Values are matched by position, and kids and nsfwVoice are neighbouring bools, so swapping
    // them would still compile.
    rig.settings = {c.enableCharacters, c.last, c.kids, c.nsfwVoice, c.birthYear};
    rig.visible = c.visible;
    auto chosen = companionChipCharacter(*rig.env);
    EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, c.expected);
  }
}

TEST(VoicePresetsViewTest, TapsReportTheTitleSendThePromptAndStartCompanionCalls) {
  testing::VoiceScreenRig rig;
  rig.gates.insert("ios_show_avatar_presets_voice_mode");
  // No last companion is set, so the leading chip has to come from this list, which is why the
  // call below is for "rudi".
  rig.visible = std::vector{kFirstVisible};
  std::vector<std::string> prompts;
  // The three presets cover a system icon alone, both icons together, and no icon at all.
  std::vector<models::VoicePreset> presets{
      {.systemIcon = "sparkles", .customIcon = std::nullopt, .title = "Surprise me", .prompt = "Tell me something new"},
      {.systemIcon = "book", .customIcon = "zorb-story", .title = "Story", .prompt = "Tell me a story"},
      {.systemIcon = std::nullopt, .customIcon = std::nullopt, .title = "Plain", .prompt = "Just talk"},
  };
  // The app uses the rig's loop, so the rig is declared first and destroyed last.
  ui::TestApp app({.loop = &rig.loop});
  app.setRoot(VoicePresetsView(presets, [&](const std::string& p) { prompts.push_back(p); }, rig.env));
  app.advance(0.1);

  const auto chips = app.findAll(ui::byId("voicePreset"));
  // The companion chip has its own identifier and is not counted here. Stopping on a wrong count
  // also protects the indexing below.
  ASSERT_EQ(chips.size(), 3U);
  ASSERT_TRUE(app.tap(*chips[1]));
  app.advance(0.1);
  EXPECT_EQ(prompts, std::vector<std::string>{"Tell me a story"});
  ASSERT_EQ(rig.events.size(), 1U);
  EXPECT_EQ(rig.events[0].name, "preset_selected");
  EXPECT_EQ(rig.events[0].properties.at("action"), telemetry::AnalyticsValue(std::string("Story")));
  EXPECT_EQ(rig.events[0].trackers, telemetry::allTrackers());

  // The companion chip leads the row and starts a call, reporting nothing.
  const ui::View* companion = app.find(ui::byId("voicePreset.companion"));
  ASSERT_NE(companion, nullptr);
  EXPECT_LT(app.frameInWindow(*companion).minX(), app.frameInWindow(*chips[0]).minX());
  ASSERT_TRUE(app.tap(*companion));
  app.advance(0.1);
  ASSERT_EQ(rig.companionCalls.size(), 1U);
  EXPECT_EQ(rig.companionCalls[0].first, "rudi");
  EXPECT_EQ(rig.companionCalls[0].second, VoiceModeEntryPoint::swipe);
  // The one event is still the earlier preset tap.
  EXPECT_EQ(rig.events.size(), 1U);

  // The row's frame: 11 points of side padding, 16 on top.
  const ui::Rect row = app.frameInWindow(*app.find(ui::byId("voicePresets")));
  // Measured from the row's own edge, so the row's place in the window does not matter.
  EXPECT_NEAR(app.frameInWindow(*companion).minX() - row.minX(), 11, 0.5);
  EXPECT_NEAR(app.frameInWindow(*companion).minY() - row.minY(), 16, 0.5);
}

}  // namespace
}  // namespace zorb::voice
