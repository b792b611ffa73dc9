// The voice settings sheet's companion and personality pieces: when the
// Custom Companions section shows; the voice and personality rows scrolled
// to their selection (trailing and centre) on appearing and after a tap,
// the new choice drawn at once;
// the user's own personalities created, selected, edited and deleted
// through their tiles and editor, with the settings sheet told about each
// editor over it.
#include <gtest/gtest.h>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/voice_settings.h"
#include "app/voice/screen/voice_bar_support.h"
#include "app/voice/screen/voice_personality_pickers.h"
#include "platform/ui/views/label.h"
#include "app/voice/screen/voice_settings_view.h"
#include "platform/ui/views/scroll_view.h"
#include "tests/app/voice/screen/voice_settings_fixture.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;
using testing::SheetHost;
using testing::shows;
namespace keys = chat::keys;

// Drives the companion and personality parts of the sheet by taps and typing, then reads the
// outcome back from the user manager, the recorded events and the frames on screen. The first test
// flips one condition at a time to prove that each can hide the companions section. The scrolling
// test uses a configuration wide enough to scroll, and the tile test follows one personality from
// creation to deletion, so its steps depend on each other. Stored choices are set before the sheet
// is shown, because it scrolls to them on appearing.
TEST(VoiceSettingsCustomCompanionsTest, TheSectionNeedsCompanionsTheBundleAndAPromptThatAllowsThem) {
  // The defaults describe a case in which the section shows. Each hidden case changes a single
  // condition, so a failure names the condition that was ignored.
  struct Case {
    const char* name;
    bool avatars = true, characters = true;
    // One of the hidden cases uses this text without its last character, which proves that the
    // whole version is compared and not just its beginning.
    std::optional<std::string> bundle = "f1cfb4d30";
    // In order: a configuration is loaded, the companion is known, it has a prompt record, and
    // custom prompts are allowed. The last may be unset, and unset counts as not allowed.
    VoiceCompanionPromptsInfo info{true, true, true, true};
    bool companionPage = false;
    bool shown = true;
  };
  const Case cases[] = {
      {.name = "all hold"},
      {.name = "on the companions page too", .companionPage = true},
      {.name = "companions off in the session", .avatars = false, .shown = false},
      {.name = "companions off in the settings", .characters = false, .shown = false},
      {.name = "another asset bundle", .bundle = "f1cfb4d3", .shown = false},
      {.name = "no asset bundle", .bundle = std::nullopt, .shown = false},
      {.name = "no configuration loaded", .info = {false, true, true, true}, .shown = false},
      {.name = "an unknown companion", .info = {true, false, true, true}, .shown = false},
      {.name = "no prompt record", .info = {true, true, false, true}, .shown = false},
      {.name = "custom prompts not allowed", .info = {true, true, true, false}, .shown = false},
      {.name = "custom prompts unset", .info = {true, true, true, std::nullopt}, .shown = false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SheetHost host;
    std::vector<std::string> askedFor, built;
    host.rig.companionID = "ara";
    host.rig.characterPresented.send(c.companionPage);
    // Companions have two separate switches: this stored setting and enableAvatars, which answers
    // for the session. Either one being off hides the section.
    host.users->set(keys::enableCharacters, c.characters);
    host.users->set(keys::assetBundleVersionLoaded, c.bundle);
    host.rig.env->companions.enableAvatars = [&] { return c.avatars; };
    host.rig.env->companions.companionPrompts = [&](const std::string& id) {
      askedFor.push_back(id);
      return c.info;
    };
    // The id and spacing are folded into one string, so a single comparison checks both: "ara"
    // with a spacing of 12 becomes "ara@12".
    host.rig.env->companions.customCompanionsView = [&](const std::string& id, double spacing) {
      built.push_back(id + "@" + std::to_string(static_cast<int>(spacing)));
      return Text("Mirel's companions").accessibilityIdentifier("customCompanions");
    };
    auto app = host.show();
    EXPECT_EQ(shows(*app, ui::byId("voiceSettings.section.Custom Companions")), c.shown);
    EXPECT_EQ(shows(*app, ui::byId("customCompanions")), c.shown);
    // Only a shown case may look at built.back(), since a hidden one can leave the list empty.
    if (c.shown) {
      EXPECT_EQ(built.back(), "ara@12");
      // The section leads the column in both modes.
      EXPECT_LT(app->frameInWindow(*app->find(ui::byId("voiceSettings.section.Custom Companions"))).minY(),
                app->frameInWindow(*app->find(ui::byId("voiceSettings.Select Audio Device"))).minY());
    }
    // A case that is ruled out before the prompts are looked up leaves this list empty and passes;
    // what matters is that no other id is asked for.
    for (const auto& id : askedFor) EXPECT_EQ(id, "ara");
  }
  // Without a selected companion the configuration is asked about "none".
  SheetHost host;
  host.users->set(keys::assetBundleVersionLoaded, std::optional<std::string>("f1cfb4d30"));
  std::vector<std::string> askedFor;
  host.rig.env->companions.enableAvatars = [] { return true; };
  host.rig.env->companions.companionPrompts = [&](const std::string& id) {
    askedFor.push_back(id);
    return VoiceCompanionPromptsInfo{};
  };
  host.rig.env->companions.customCompanionsView = [](const std::string&, double) { return EmptyNode(); };
  // The rule is called directly, without a sheet, so the exact list below also proves that one
  // call asks for the prompts once.
  EXPECT_FALSE(customCompanionsShown(host.rig.env->companions, host.rig.env->user));
  EXPECT_EQ(askedFor, std::vector<std::string>{"none"});
}

// Eight voices (cards at their widest, 200) and eight personalities: both
// rows are wider than the sheet.
constexpr const char* kWideConfig = R"({
  "voices": [{"id": "1", "name": "V1", "description": "Voice One, with a description too long for its card"}, {"id": "2", "name": "V2", "description": "Voice Two, with a description too long for its card"},
             {"id": "3", "name": "V3", "description": "Voice Three, with a description too long for its card"}, {"id": "4", "name": "V4", "description": "Voice Four, with a description too long for its card"},
             {"id": "5", "name": "V5", "description": "Voice Five, with a description too long for its card"}, {"id": "6", "name": "V6", "description": "Voice Six, with a description too long for its card"},
             {"id": "7", "name": "V7", "description": "Voice Seven, with a description too long for its card"}, {"id": "8", "name": "V8", "description": "Voice Eight, with a description too long for its card"}],
  "personalities": [{"id": "p1", "title": "P1", "prompt": "p"}, {"id": "p2", "title": "P2", "prompt": "p"},
                    {"id": "p3", "title": "P3", "prompt": "p"}, {"id": "p4", "title": "P4", "prompt": "p"},
                    {"id": "p5", "title": "P5", "prompt": "p"}, {"id": "p6", "title": "P6", "prompt": "p"},
                    {"id": "p7", "title": "P7", "prompt": "p"}, {"id": "p8", "title": "P8", "prompt": "p"}]
})";

// Finds the scroll view inside the named row and returns its visible frame in window coordinates.
// Scrolling moves the content and not this frame, so callers can measure it once and compare
// against it after later taps.
ui::Rect rowFrame(ui::TestApp& app, const char* row) {
  return app.frameInWindow(*app.find(ui::byType("ScrollView"), app.find(ui::byId(row))));
}

// Uses choices from the middle of both rows. An item close to either end could be stopped by the
// end of the content before it reached the trailing edge or the centre.
TEST(VoicePersonalityPickersTest, RowsScrollToTheSelectionOnAppearingAndAfterATap) {
  SheetHost host(kWideConfig);
  host.users->set(keys::voiceModeSelectedVoice, std::string("V5"));
  host.users->set(keys::voicePersonalityID, std::optional<std::string>("p6"));
  auto app = host.show();
  // The selected voice's trailing edge on the row's trailing edge; the
  // selected personality centred.
  const ui::Rect voices = rowFrame(*app, "voiceSettings.voices");
  EXPECT_NEAR(app->frameInWindow(*app->find(ui::byId("voiceItem.V5"))).maxX(), voices.maxX(), 0.5);
  const ui::Rect personalities = rowFrame(*app, "voiceSettings.personalities");
  EXPECT_NEAR(app->frameInWindow(*app->find(ui::byId("personality.p6"))).midX(), personalities.midX(), 0.5);

  // A tap selects and scrolls there, animated.
  app->tap(*app->find(ui::byId("voiceItem.V4")));
  // The scroll is animated, so a frame measured before it ends would lie somewhere between the old
  // and new positions.
  app->advance(1);
  EXPECT_EQ(host.users->get(keys::voiceModeSelectedVoice), "V4");
  // The sheet draws the new choice at once.
  auto nameColor = [&](const char* card, const char* name) {
    auto* label = dynamic_cast<ui::Label*>(app->find(ui::byText(name), app->find(ui::byId(card))));
    return label ? label->textColor : ui::Color::clear();
  };
  EXPECT_EQ(nameColor("voiceItem.V4", "V4"), selectionAccent());
  EXPECT_NE(nameColor("voiceItem.V5", "V5"), selectionAccent());
  EXPECT_NEAR(app->frameInWindow(*app->find(ui::byId("voiceItem.V4"))).maxX(), voices.maxX(), 0.5);
  app->tap(*app->find(ui::byId("personality.p5")));
  app->advance(1);
  EXPECT_EQ(host.users->get(keys::voicePersonalityID), std::optional<std::string>("p5"));
  // Compared with the row frame taken before the tap, which still holds because only the content
  // moved.
  EXPECT_NEAR(app->frameInWindow(*app->find(ui::byId("personality.p5"))).midX(), personalities.midX(), 0.5);
}

// The row's own personalities with their editor; the ids they get are
// "custom-U1", "custom-U2", ...
struct TileHost : SheetHost {
  int uuids = 0;
  std::vector<bool> modal;
  // Declared after modal, so the subscription is destroyed before the vector its sink appends to.
  runtime::Cancellable modalSeen;
  TileHost() {
    rig.env->user.newUUID = [this] { return "U" + std::to_string(++uuids); };
    modalSeen = rig.voice->switches().isPresentingModal().sink([this](bool v) { modal.push_back(v); });
    // Drops whatever arrived while subscribing, so the list starts with the first change a test
    // causes.
    modal.clear();
  }
};

// Taps a field, checks that it took the keyboard and types. The ASSERT lines leave only this
// helper: the failure is recorded, but the calling test carries on with its next line.
void typeInto(ui::TestApp& app, ui::View* field, const std::string& text) {
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(app.tap(*field));
  app.advance(0.2);
  // The field under the tap takes the keyboard.
  bool inside = false;
  // The first responder may be a view nested inside the field, so its chain of superviews is
  // walked up to see whether the field is among them.
  for (const ui::View* v = app.window().firstResponder(); v; v = v->superview()) inside = inside || v == field;
  ASSERT_TRUE(inside);
  ASSERT_TRUE(app.type(text));
  app.advance(0.2);
}

// Follows one record through its whole life. "calm" is selected at the start so that the test can
// tell creating a personality from selecting it, and can see the selection return after the
// delete.
TEST(CustomPersonalityTilesTest, CreateSelectEditAndDeleteThroughTheTiles) {
  TileHost host;
  host.users->set(keys::voicePersonalityID, std::optional<std::string>("calm"));
  auto app = host.show();
  ASSERT_NE(app->find(ui::byId("personality.custom")), nullptr);
  EXPECT_TRUE(app->tap(*app->find(ui::byId("personality.custom"))));
  app->advance(0.6);
  ASSERT_FALSE(host.rig.events.empty());
  EXPECT_EQ(host.rig.eventNames().back(), "add_custom_personality_clicked");
  EXPECT_EQ(host.modal, std::vector<bool>{true});
  ASSERT_TRUE(shows(*app, ui::byId("personalitySheet")));
  // Save waits for all three fields.
  app->tap(*app->find(ui::byId("personalitySheet.save")));
  app->advance(0.6);
  EXPECT_TRUE(host.users->get(keys::customVoicePersonalities).empty());

  ui::View* sheet = app->find(ui::byId("personalitySheet"));
  // Both sections contain a "voiceText.field", so each search starts from its own section. The
  // spaces around the name are there to be trimmed: "  Bard  " is stored as "Bard".
  typeInto(*app, app->find(ui::byId("voiceText.field"), app->find(ui::byId("personalitySheet.nameSection"), sheet)), "  Bard  ");
  // The stored prompt joins the style and the instructions with " / ". The slash typed inside the
  // style is dropped, so "soft/low" and "tell tales" become "softlow / tell tales".
  typeInto(*app, app->find(ui::byId("voiceText.field"), app->find(ui::byId("personalitySheet.voiceStyleSection"), sheet)), "soft/low");
  typeInto(*app, app->find(ui::byType("CustomizeZorbUITextView"), sheet), "tell tales");
  app->tap(*app->find(ui::byId("personalitySheet.save")));
  app->advance(0.6);
  auto stored = host.users->get(keys::customVoicePersonalities);
  ASSERT_EQ(stored.size(), 1U);
  EXPECT_EQ(stored[0].id, std::optional<std::string>("custom-U1"));
  EXPECT_EQ(stored[0].title, "Bard");
  EXPECT_EQ(stored[0].prompt, "softlow / tell tales");
  // Opening the editor sent true and saving sent false, with nothing in between: the refused save
  // did not touch the switch.
  EXPECT_EQ(host.modal, (std::vector<bool>{true, false}));
  EXPECT_FALSE(shows(*app, ui::byId("personalitySheet")));
  // Created, shown in the row, not selected.
  ASSERT_TRUE(shows(*app, ui::byId("personality.customTile.custom-U1")));
  EXPECT_EQ(host.users->get(keys::voicePersonalityID), std::optional<std::string>("calm"));

  // A tap selects it; what the user wrote stays with product analytics.
  app->tap(*app->find(ui::byId("personality.customTile.custom-U1")));
  app->advance(0.6);
  EXPECT_EQ(host.users->get(keys::voicePersonalityID), std::optional<std::string>("custom-U1"));
  // Searched by name and not taken from the end, so other events recorded after the tap do not
  // disturb the check.
  auto selectedEvent = std::find_if(host.rig.events.begin(), host.rig.events.end(),
                                    [](const auto& e) { return e.name == "custom_personality_selected"; });
  ASSERT_NE(selectedEvent, host.rig.events.end()) << ::testing::PrintToString(host.rig.eventNames());
  // The whole set is compared, so adding a second tracker to this event fails the test.
  EXPECT_EQ(selectedEvent->trackers, (telemetry::Trackers{telemetry::AllowedTracker::mixpanel}));

  // The pencil opens the editor filled from the record; Delete removes it
  // and selects the first personality offered.
  app->tap(*app->find(ui::byId("personality.edit.custom-U1")));
  app->advance(0.6);
  ASSERT_TRUE(shows(*app, ui::byId("personalitySheet.delete")));
  // The editor gets the style back out of the joined prompt: "softlow" stands on its own in a
  // field, without the instructions.
  EXPECT_NE(app->find(ui::byText("softlow"), app->find(ui::byId("personalitySheet"))), nullptr);
  app->tap(*app->find(ui::byId("personalitySheet.delete")));
  app->advance(0.6);
  EXPECT_TRUE(host.users->get(keys::customVoicePersonalities).empty());
  // The deleted personality was the selected one, so its id may not stay stored. "calm" is the
  // first in the configuration.
  EXPECT_EQ(host.users->get(keys::voicePersonalityID), std::optional<std::string>("calm"));
  EXPECT_EQ(host.modal.back(), false);
  EXPECT_FALSE(shows(*app, ui::byId("personality.customTile.custom-U1")));
}

// A stored value that cannot be read as a list must not take the rest of the row with it: the
// create tile and the configured personalities still show.
TEST(CustomPersonalityTilesTest, AnUnreadableStoredListShowsNoTilesAndStaysAsItWas) {
  SheetHost host;
  // Written straight into the settings store under its raw key, since the user manager's typed
  // setter only takes a list of personalities.
  host.rig.defaults->set("customVoicePersonalities2", foundation::DefaultsValue(std::string("{not a list")));
  auto app = host.show();
  EXPECT_TRUE(shows(*app, ui::byId("personality.custom")));
  EXPECT_TRUE(shows(*app, ui::byId("personality.calm")));
  // Showing the sheet must not write an empty list back, which would destroy whatever the stored
  // text still held.
  EXPECT_EQ(host.rig.defaults->string("customVoicePersonalities2"), "{not a list");
}

}  // namespace
}  // namespace zorb::voice
