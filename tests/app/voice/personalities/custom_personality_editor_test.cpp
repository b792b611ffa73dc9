/*
 * Tests for editing custom voice personalities: joining and splitting the prompt text, saving,
 * updating and removing entries, the analytics events sent on the way, and recovery from a stored
 * list that cannot be read. The fixture keeps the list in a user defaults file in a temporary
 * folder and hands the editor callbacks that record events and log lines and produce predictable
 * ids. Results are mostly read back with `list.load()`, so the checks see what was stored and not
 * what the editor still holds.
 */
#include "app/voice/personalities/custom_personality_editor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/user_defaults.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::voice {
namespace {

using telemetry::AllowedTracker;

// One recorded analytics call, kept in the order of sending so that tests can address events by
// index.
struct Event {
  std::string name;
  std::optional<telemetry::AnalyticsProperties> properties;
  telemetry::Trackers trackers;
};

// Member order matters, because C++ builds members from top to bottom and destroys them in
// reverse. `defaults` needs `file`, `list` needs `defaults` and `editor` needs `list`, while the
// recording vectors come first so that the callbacks have them at every point.
struct EditorFixture : ::testing::Test {
  foundation::testing::TempFolder folder;
  std::filesystem::path file = folder / "personalities.json";
  std::unique_ptr<foundation::UserDefaults> defaults = std::move(*foundation::UserDefaults::open(file));
  std::vector<std::string> logLines;
  std::vector<Event> events;
  CustomVoicePersonalities list{*defaults, [this](std::string_view line, telemetry::LogLevel) { logLines.emplace_back(line); }};
  // Incremented before use, so the first id in each test is "UUID-1"; every test gets a fresh
  // fixture and starts over.
  int uuids = 0;
  CustomPersonalityEditor editor{list,
                                 {[this](const std::string& name, const std::optional<telemetry::AnalyticsProperties>& p,
                                         const telemetry::Trackers& t) { events.push_back({name, p, t}); },
                                  [this](std::string_view line, telemetry::LogLevel) { logLines.emplace_back(line); },
                                  [this] { return "UUID-" + std::to_string(++uuids); }}};

  // Call this only for an event that has properties and a text under `key`: the optional is
  // dereferenced unchecked, and std::get throws for a value of another type.
  std::string property(const Event& e, const std::string& key) const {
    return std::get<std::string>(*e.properties->at(key));
  }
};

TEST(CustomPromptTest, PromptFormatAndReadBack) {
  // Slashes are removed from both texts before they are joined with " / ", so the one slash left
  // is the separator. For "///" the style becomes empty and the trimmed result is "/ be brief";
  // that no longer contains the full separator, so reading it back gives an empty style and the
  // whole text as instructions.
  static const struct {
    std::string style, instructions, prompt, readStyle, readInstructions;
  } cases[] = {
      {"soft/low", "tell tales", "softlow / tell tales", "softlow", "tell tales"},
      {"///", "be brief", "/ be brief", "", "/ be brief"},
      {"calm", "a/b", "calm / ab", "calm", "ab"},
      {"  calm", "kind\t", "calm / kind", "calm", "kind"},
  };
  for (const auto& c : cases) {
    const std::string prompt = CustomPersonalityEditor::makePrompt(c.style, c.instructions);
    EXPECT_EQ(prompt, c.prompt);
    // The round trip returns the cleaned texts, not the typed ones: "soft/low" comes back as
    // "softlow".
    const auto [style, instructions] = CustomPersonalityEditor::readPrompt(prompt);
    EXPECT_EQ(style, c.readStyle) << c.prompt;
    EXPECT_EQ(instructions, c.readInstructions) << c.prompt;
  }
}

TEST_F(EditorFixture, CreateEditDeleteWithEvents) {
  editor.customTileTapped();
  editor.title = "  Bard ";
  editor.voiceStyle = "soft/low";
  editor.prompt = "tell tales";
  ASSERT_TRUE(editor.canSave());
  // With no personality passed, save adds a new one and returns false; true is the answer for an
  // update of an existing entry, as further down.
  EXPECT_FALSE(editor.save(std::nullopt));
  auto stored = list.load();
  ASSERT_EQ(stored.size(), 1u);
  // The stored id is "custom-" followed by what the id callback returned.
  EXPECT_EQ(stored[0].id, "custom-UUID-1");
  EXPECT_TRUE(stored[0].isCustom);
  EXPECT_EQ(stored[0].title, "Bard");
  EXPECT_EQ(stored[0].prompt, "softlow / tell tales");
  EXPECT_EQ(stored[0].icon, "circle");
  EXPECT_EQ(editor.title, "  Bard ");  // the name stays for the next new one
  EXPECT_EQ(editor.voiceStyle, "");

  editor.openExisting(stored[0]);
  EXPECT_EQ(editor.title, "Bard");
  EXPECT_EQ(editor.voiceStyle, "softlow");
  EXPECT_EQ(editor.prompt, "tell tales");
  editor.title = "Bard II";
  editor.prompt = "longer tales";
  // `stored[0]` still carries the old texts here. It says which entry to replace, and the new
  // title and prompt come from the editor's fields.
  EXPECT_TRUE(editor.save(stored[0]));
  stored = list.load();
  EXPECT_EQ(stored[0].title, "Bard II");
  EXPECT_EQ(stored[0].prompt, "softlow / longer tales");
  // After an update the title is cleared too, unlike after adding a new entry.
  EXPECT_EQ(editor.title, "");

  EXPECT_FALSE(editor.storedTileTapped(true));  // selected: nothing
  EXPECT_TRUE(editor.storedTileTapped(false));
  editor.remove(stored[0]);
  EXPECT_TRUE(list.load().empty());

  std::vector<std::string> names;
  for (const auto& e : events) names.push_back(e.name);
  // The exact list also proves that tapping the selected tile sent nothing, since
  // "custom_personality_selected" appears once for two taps.
  EXPECT_EQ(names, (std::vector<std::string>{"add_custom_personality_clicked", "custom_personality_added",
                                             "custom_personality_updated", "custom_personality_selected",
                                             "custom_personality_deleted"}));
  // Events carry the texts as typed, with spaces and slash, although the stored entry holds "Bard"
  // and "softlow".
  EXPECT_EQ(property(events[1], "title"), "  Bard ");
  EXPECT_EQ(property(events[1], "voiceStyle"), "soft/low");
  EXPECT_EQ(property(events[2], "additionalInstructions"), "longer tales");
}

// What the user wrote goes to product analytics only.
TEST_F(EditorFixture, UserTextsReachProductAnalyticsOnly) {
  editor.customTileTapped();
  editor.title = "Secret name";
  editor.voiceStyle = "whisper";
  editor.prompt = "my private instructions";
  (void)editor.save(std::nullopt);
  editor.storedTileTapped(false);
  editor.remove(list.load().at(0));
  // One event each for the tap, the save, the selection and the removal. The first carries no user
  // text and goes to all trackers, so the loop below starts at 1.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].trackers, telemetry::allTrackers());
  for (std::size_t i = 1; i < events.size(); ++i) {
    EXPECT_EQ(events[i].trackers, telemetry::Trackers{AllowedTracker::mixpanel}) << events[i].name;
  }
}

TEST_F(EditorFixture, SaveCheckAndEdgeCases) {
  // The check ignores spaces and tabs around a text but counts line breaks as content. The "\n\n"
  // row has to stay last, because the save after the loop stores whatever the final round left in
  // the fields.
  static const struct {
    std::string title, style, prompt;
    bool ok;
  } cases[] = {
      {"a", "b", "c", true}, {" \t", "b", "c", false}, {"a", "", "c", false}, {"a", "b", "\t", false},
      {"\n\n", "b", "c", true},  // line breaks pass the check
  };
  for (const auto& c : cases) {
    editor.title = c.title;
    editor.voiceStyle = c.style;
    editor.prompt = c.prompt;
    EXPECT_EQ(editor.canSave(), c.ok) << c.title << "|" << c.style << "|" << c.prompt;
  }
  (void)editor.save(std::nullopt);  // "\n\n" is stored as "Custom"
  EXPECT_EQ(list.load().at(0).title, "Custom");

  models::VoicePersonality gone;
  gone.id = "custom-missing";
  editor.title = "x";
  // An id that is not in the list adds nothing and returns false, but still clears the fields. The
  // exact log comparison also shows that the save before it logged nothing.
  EXPECT_FALSE(editor.save(gone));
  EXPECT_EQ(logLines, std::vector<std::string>{"ID doesn't exist"});
  EXPECT_EQ(editor.title, "");
  EXPECT_EQ(list.load().size(), 1u);
}

TEST_F(EditorFixture, UnreadableStoredListIsKeptAside) {
  // Puts a plain text where the list belongs. Loading then yields an empty list and one log line.
  defaults->set(CustomVoicePersonalities::kKey, foundation::DefaultsValue(std::string("{not a list")));
  EXPECT_TRUE(list.load().empty());
  ASSERT_EQ(logLines.size(), 1u);
  editor.title = "New";
  editor.voiceStyle = "v";
  editor.prompt = "p";
  (void)editor.save(std::nullopt);
  // Saving writes a new list under the normal key, so the unreadable text survives only because it
  // was put under a second key.
  EXPECT_EQ(defaults->string(CustomVoicePersonalities::kUnreadableKey), "{not a list");
  EXPECT_EQ(list.load().size(), 1u);
}

}  // namespace
}  // namespace zorb::voice
