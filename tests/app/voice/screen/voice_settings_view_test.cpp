// The voice settings sheet and its pickers over a real user manager and
// voice session sharing one settings file: children by mode, gates and
// configuration; events before storing; the autoplay fallback; the route
// picker; the erase confirmation; the default voice and personality; the
// 18+ check; the personality badge of the voice controls.
#include "app/voice/screen/voice_settings_view.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/voice_settings.h"
#include "app/voice/screen/voice_controls.h"
#include "app/voice/screen/voice_personality_pickers.h"
#include "app/voice/screen/voice_settings_rows.h"
#include "tests/app/voice/screen/voice_settings_fixture.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;
using testing::SheetHost;
using testing::shows;
namespace keys = chat::keys;

// Checks the sheet from two sides: through taps on a shown sheet, and by calling the functions
// behind its rows directly on the environment. Both routes end in the same user manager, so most
// outcomes are read there, next to the recorded events, logs and alerts. Gates, mode and stored
// choices are set before the sheet is shown or the function is called. Tables cover the rules that
// depend on several conditions, with a new host for each case so that nothing stored leaks into
// the next.
bool section(ui::TestApp& app, const std::string& title) { return shows(app, ui::byId("voiceSettings.section." + title)); }
// Switch rows and plain rows carry different identifier prefixes. Accepting either lets a table
// list rows by title alone.
bool row(ui::TestApp& app, const std::string& title) {
  return shows(app, ui::byId("voiceSettingsToggle." + title)) || shows(app, ui::byId("voiceSettings." + title));
}

// Each title is looked up both as a section and as a row. A hidden title therefore has to be
// absent in both forms, while a shown one needs only one of them.
TEST(VoiceSettingsViewTest, ChildrenByModeGatesAndVoice) {
  static const struct {
    const char* name;
    bool companion;
    std::vector<std::string> gates;
    // "Gone" is a name the configuration does not have. Only a voice found there with
    // personalities disabled, like Flint, hides the section; an unknown one keeps it.
    std::string voice;
    std::vector<std::string> shown, hidden;
  } cases[] = {
      {"assistant", false, {}, "Ember",
       {"Personality", "Voice", "Speed", "Select Audio Device", "Open App in Voice Mode", "Autoplay Suggestions"},
       {"Erase Conversation", "Highlight Objects", "Smart Listening"}},
      {"gated rows", false, {"ios_advanced_listening", "voice_mode_objects_highlighting_enabled"}, "Ember",
       {"Smart Listening", "Highlight Objects"}, {}},
      {"a voice without personalities", false, {}, "Flint", {"Voice"}, {"Personality"}},
      {"an unknown stored voice keeps the section", false, {}, "Gone", {"Personality"}, {}},
      {"companion", true, {"ios_advanced_listening", "voice_mode_objects_highlighting_enabled"}, "Ember",
       {"Erase Conversation", "Select Audio Device", "Smart Listening"},
       {"Personality", "Voice", "Speed", "Open App in Voice Mode", "Highlight Objects", "Autoplay Suggestions"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SheetHost host;
    host.users->set(keys::voiceModeSelectedVoice, c.voice);
    host.rig.characterPresented.send(c.companion);
    // The companion case opens the same two gates as the gated assistant case, yet expects
    // Highlight Objects to stay hidden: the mode outranks that gate, while Smart Listening needs
    // only its own.
    for (const auto& g : c.gates) host.rig.gates.insert(g);
    auto app = host.show();
    for (const auto& t : c.shown) EXPECT_TRUE(section(*app, t) || row(*app, t)) << t;
    for (const auto& t : c.hidden) EXPECT_FALSE(section(*app, t) || row(*app, t)) << t;
  }
}

TEST(VoiceSettingsViewTest, TheCloseButtonSitsInTheTitleBarAboveTheColumn) {
  for (bool companion : {false, true}) {
    SCOPED_TRACE(companion ? "companion" : "assistant");
    SheetHost host;
    host.rig.characterPresented.send(companion);
    // Opens the gate for Smart Listening, which is the view used as the column's first child in
    // companion mode. The assistant column starts with the Personality section.
    host.rig.gates.insert("ios_advanced_listening");
    auto app = host.show();
    const ui::View* title = app->find(ui::byId("voiceSettings.title"));
    const ui::View* close = app->find(ui::byAccessibilityLabel("Close"));
    const ui::View* first = app->find(ui::byId(companion ? "voiceSettingsToggle.Smart Listening" : "voiceSettings.section.Personality"));
    // Stops before the frames are read, because the pointers are dereferenced on the next line.
    ASSERT_TRUE(title && close && first);
    const ui::Rect t = app->frameInWindow(*title), c = app->frameInWindow(*close), f = app->frameInWindow(*first);
    EXPECT_NEAR(c.midY(), t.midY(), 0.5) << "one row with the title";
    EXPECT_GT(c.minX(), t.midX());
    EXPECT_LE(c.maxY(), f.minY()) << "clear of the column's first child";
  }
}

// The sections fed by the configuration disappear, while Speed, which does not need it, stays.
TEST(VoiceSettingsViewTest, WithoutAConfigurationThereAreNoPickers) {
  SheetHost host(std::nullopt);
  auto app = host.show();
  EXPECT_FALSE(section(*app, "Personality"));
  EXPECT_FALSE(section(*app, "Voice"));
  EXPECT_TRUE(section(*app, "Speed"));
  // Nothing stored was reset.
  EXPECT_EQ(host.users->get(keys::voicePersonalityID), std::nullopt);
}

TEST(VoiceSettingsViewTest, SwitchesRecordBeforeStoringAndAutoplayFallsBackToTheGate) {
  SheetHost host;
  host.rig.gates = {"voice_mode_objects_highlighting_enabled", "voice_mode_autoplay_suggestions_enabled"};
  // The event sees the old stored value: it is recorded before the store.
  bool storedAtEvent = true;
  // Replaces the rig's own recorder, so it has to add to rig.events itself or the checks below
  // would find nothing.
  host.rig.env->logEvent = [&](const std::string& name, const std::optional<telemetry::AnalyticsProperties>& p,
                               const telemetry::Trackers& t) {
    host.rig.events.push_back({name, p.value_or(telemetry::AnalyticsProperties{}), t});
    if (name == "open_app_in_voice_mode") storedAtEvent = host.users->get(keys::openAppInVoiceMode);
  };
  auto app = host.show();
  app->tap(*app->find(ui::byId("voiceSettingsToggle.Open App in Voice Mode")));
  app->tap(*app->find(ui::byId("voiceSettingsToggle.Highlight Objects")));
  app->advance(0.3);
  EXPECT_FALSE(storedAtEvent);
  EXPECT_TRUE(host.users->get(keys::openAppInVoiceMode));
  EXPECT_TRUE(host.users->get(keys::objectsHighlightingEnabled));
  // Guards the step back of two from the end of names below, which would be out of range on a
  // shorter list.
  ASSERT_GE(host.rig.events.size(), 2U);
  std::vector<std::string> names;
  for (const auto& e : host.rig.events) names.push_back(e.name);
  // Only the last two names are compared, as showing the sheet may record events of its own before
  // the taps.
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
            (std::vector<std::string>{"open_app_in_voice_mode", "objects_highlighting_toggled"}));
  EXPECT_EQ(host.rig.events.back().properties.at("enabled"), telemetry::AnalyticsValue(true));
  // Autoplay shows the gate while unset; a tap stores the flip of that,
  // and the switch shows what is stored.
  const ui::ViewQuery autoplay = ui::byId("voiceSettingsToggle.Autoplay Suggestions");
  // The identifier may sit on the switch itself or on a view around it, so the value "1" or "0" is
  // looked for on the found view first and then inside it. When neither has one the result is
  // nullopt, which matches no expected state.
  auto autoplayShown = [&] {
    auto isSwitch = [](const ui::View& v) { return v.accessibilityValue() == "1" || v.accessibilityValue() == "0"; };
    const ui::View* row = app->find(autoplay);
    const ui::View* control = row && !isSwitch(*row) ? app->find(isSwitch, row) : row;
    return control ? std::optional<bool>(control->accessibilityValue() == "1") : std::nullopt;
  };
  EXPECT_EQ(host.users->get(keys::voiceModeAutoplaySuggestions), std::nullopt);
  EXPECT_EQ(autoplayShown(), std::optional<bool>(true));
  // Nothing is stored and the gate is on, so the switch shows on. The tap stores the opposite of
  // what was shown, false, and not the opposite of an assumed default.
  app->tap(*app->find(autoplay));
  app->advance(0.3);
  EXPECT_EQ(host.users->get(keys::voiceModeAutoplaySuggestions), std::optional<bool>(false));
  EXPECT_EQ(autoplayShown(), std::optional<bool>(false));
  // From here on the stored value decides. With the gate gone the tap turns the stored false into
  // true, and the switch shows on although the gate is now off.
  host.rig.gates.erase("voice_mode_autoplay_suggestions_enabled");
  app->tap(*app->find(autoplay));
  app->advance(0.3);
  EXPECT_EQ(host.users->get(keys::voiceModeAutoplaySuggestions), std::optional<bool>(true));
  EXPECT_EQ(autoplayShown(), std::optional<bool>(true));
}

// Runs in companion mode with a companion selected, since the erase row shows only there and needs
// an id to erase.
TEST(VoiceSettingsViewTest, RoutePickerAndErase) {
  SheetHost host;
  host.rig.characterPresented.send(true);
  host.rig.companionID = "ara";
  auto app = host.show();
  app->tap(*app->find(ui::byId("voiceSettings.Select Audio Device")));
  app->advance(0.3);
  EXPECT_EQ(app->window().system().routePickerPresentations, 1);
  // A picker in no window cannot open: a warning, nothing else.
  VoiceSettingsViewModel detached(nullptr);
  openRoutePicker(detached, host.rig.env->log);
  // Compares the whole log, so the successful opening above must not have written a warning
  // either.
  EXPECT_EQ(host.logs, std::vector<std::string>{"Unable to programmatically trigger route picker"});
  // Erase asks first; "Erase" erases the selected companion's conversation.
  app->tap(*app->find(ui::byId("voiceSettings.Erase Conversation")));
  app->advance(0.6);
  // The tap alone erases nothing; the companion's id appears only after the alert's own button is
  // chosen.
  EXPECT_TRUE(host.erased.empty());
  auto& system = app->window().system();
  ASSERT_EQ(system.alerts.size(), 1U);
  ASSERT_TRUE(system.chooseAlertAction(0, "Erase"));
  app->advance(0.6);
  // The exact list shows that one confirmation erases one conversation, once.
  EXPECT_EQ(host.erased, std::vector<std::string>{"ara"});
}

// Calls the functions behind the two rows directly. The second argument of the prepare functions
// is companion mode, in which the stored voice is left alone even when the configuration does not
// know it.
TEST(VoicePersonalityPickersTest, DefaultsAndVoiceSelection) {
  SheetHost host;
  host.users->set(keys::voiceModeSelectedVoice, std::string("Gone"));
  prepareVoiceRow(*host.rig.env, true);  // companion mode leaves it
  EXPECT_EQ(host.users->get(keys::voiceModeSelectedVoice), "Gone");
  prepareVoiceRow(*host.rig.env, false);
  // "Gone" is not in the configuration, so the first voice listed takes its place.
  EXPECT_EQ(host.users->get(keys::voiceModeSelectedVoice), "Ember");
  selectVoice(*host.rig.env, "Ember");
  // The flag follows the chosen voice. Ember offers personalities and leaves it off, while Flint
  // has them disabled and turns it on.
  EXPECT_FALSE(host.users->doNotResetPersonality);
  selectVoice(*host.rig.env, "Flint");
  EXPECT_TRUE(host.users->doNotResetPersonality);
  EXPECT_EQ(host.users->get(keys::voiceModeSelectedVoice), "Flint");
  // The default personality is the first available one, before filtering.
  host.users->set(keys::enableNSFWVoice, false);
  preparePersonalityRow(*host.rig.env, false);
  EXPECT_EQ(host.users->get(keys::voicePersonalityID), std::optional<std::string>("calm"));

  SheetHost empty(R"({"voices": [], "personalities": []})");
  empty.users->set(keys::voiceModeSelectedVoice, std::string("Gone"));
  // With no voices to fall back on, the unknown name is still not kept.
  prepareVoiceRow(*empty.rig.env, false);
  EXPECT_EQ(empty.users->get(keys::voiceModeSelectedVoice), "");
}

// Covers the three outcomes of choosing a mature personality. Only "changed" may store the choice
// at once; the other two must leave "calm" selected.
TEST(VoicePersonalityPickersTest, MaturePersonalitiesNeedAnAgeOf18) {
  // The user manager reads the year off the system's clock; the screen is
  // given the same year, and the ages are counted back from it.
  const int year = static_cast<int>(
      std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())).year());
  static const struct {
    const char* name;
    bool gate;
    // Left unset, no birth year is stored at all, which leads to the question and not to a
    // refusal.
    std::optional<int> age;
    PersonalitySelection outcome;
    const char* event;
  } cases[] = {
      {"gate off", false, std::nullopt, PersonalitySelection::changed, nullptr},
      {"no birth year asks", true, std::nullopt, PersonalitySelection::askingForAge, "age_18_asking"},
      {"17 is refused", true, 17, PersonalitySelection::denied, "age_18_denied"},
      {"18 is allowed", true, 18, PersonalitySelection::changed, "age_18_allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SheetHost host;
    host.rig.env->currentYear = [year] { return year; };
    if (c.gate) host.rig.gates.insert("zorb_voice_check_age_if_none");
    // Only years are compared, so an age of 18 means a birth year exactly 18 below the current
    // one, and that already counts as allowed. One year later is refused.
    if (c.age) host.users->setBirthYear(year - *c.age);
    host.users->set(keys::voicePersonalityID, std::optional<std::string>("calm"));
    // The list keeps the order of the configuration and still contains mature entries, so index 1
    // is "wild". The next line stops the test if that order ever changes.
    const auto wild = host.rig.voice->settings().availablePersonalities()[1];
    ASSERT_EQ(wild.id, std::optional<std::string>("wild"));
    EXPECT_EQ(selectPersonality(*host.rig.env, wild), c.outcome);
    const bool changed = c.outcome == PersonalitySelection::changed;
    EXPECT_EQ(host.users->get(keys::voicePersonalityID), std::optional<std::string>(changed ? "wild" : "calm"));
    if (c.event) {
      // No sheet is shown here, so the first event recorded comes from the choice itself.
      EXPECT_EQ(host.rig.eventNames().front(), c.event);
    }
    if (c.outcome == PersonalitySelection::askingForAge) {
      // An 18+ answer applies the personality.
      ASSERT_TRUE(host.pendingVerification);
      host.pendingVerification();
      EXPECT_EQ(host.users->get(keys::voicePersonalityID), std::optional<std::string>("wild"));
    }
  }
}

// Hiding is all that kids mode is checked for here: the custom personality is stored in both runs,
// and only its tile depends on the mode.
TEST(VoicePersonalityPickersTest, KidsModeHidesCustomTilesAndADeleteSelectsTheFirstOffered) {
  for (const bool kids : {false, true}) {
    SheetHost host;
    models::VoicePersonality mine;
    mine.id = "mine";
    mine.isCustom = true;
    mine.title = "Mine";
    // Stored through the manager without going through the editor, so the record is marked as
    // custom by hand above.
    host.users->set(keys::customVoicePersonalities, {mine});
    host.users->set(keys::enableKidsMode, kids);
    auto app = host.show();
    EXPECT_EQ(shows(*app, ui::byText("Mine")), !kids);
  }
  SheetHost host;
  host.users->set(keys::voicePersonalityID, std::optional<std::string>("plain"));
  // The call takes no id and moves the selection to the first personality offered. "plain" is
  // replaced by "calm" even though the configuration still has it.
  customPersonalityDeleted(*host.rig.env);
  EXPECT_EQ(host.users->get(keys::voicePersonalityID), std::optional<std::string>("calm"));
}

// The badge needs a stored personality that the configuration knows, a voice that allows
// personalities and assistant mode. A known personality without an icon falls back to "circle",
// while a missing condition gives no badge at all.
TEST(VoiceControlsTest, PersonalityBadgeRules) {
  static const struct {
    const char* name;
    std::optional<std::string> stored;
    std::string voice;
    bool companion;
    std::optional<std::string> symbol;
  } cases[] = {
      {"icon", "calm", "Ember", false, "leaf"},
      {"no icon", "plain", "Ember", false, "circle"},
      {"no match", "gone", "Ember", false, std::nullopt},
      {"voice without personalities", "calm", "Flint", false, std::nullopt},
      {"companion", "calm", "Ember", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SheetHost host;
    host.users->set(keys::voicePersonalityID, c.stored);
    host.users->set(keys::voiceModeSelectedVoice, c.voice);
    EXPECT_EQ(personalityBadgeSymbol(*host.rig.env, c.companion), c.symbol);
  }
}

// Both cards add to the same counter, so after one tap on each a count of 1 means that one of them
// ignored its tap.
TEST(VoiceSettingsRowsTest, VoiceCardTapsOnlyWhenNotSelectedAndStaysNarrow) {
  int taps = 0;
  ui::TestApp app;
  app.setRoot(VStack({VoiceItemView("A very long voice name that goes on and on", "And a long description too, longer still",
                                    false, [&] { ++taps; }),
                      VoiceItemView("Picked", "Selected", true, [&] { ++taps; })}));
  app.advance(0.3);
  app.tap(*app.find(ui::byId("voiceItem.A very long voice name that goes on and on")));
  app.tap(*app.find(ui::byId("voiceItem.Picked")));
  EXPECT_EQ(taps, 1);
  // The card is limited to 200, and the extra 0.5 leaves room for rounding in the layout. The long
  // texts would make it wider if nothing held it back.
  EXPECT_LE(app.frameInWindow(*app.find(ui::byId("voiceItem.A very long voice name that goes on and on"))).width(), 200.5);
}

}  // namespace
}  // namespace zorb::voice
