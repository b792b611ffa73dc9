// The voice input bars and their rows: the derived rules (send mode, voice
// toggle, typeahead overlay, backdrop), the two bars in text chat and voice
// mode with their hit-test keys and size report, the generating flag from
// both sources, the follow-up row, the voice controls and the typing row.
#include <gtest/gtest.h>

#include "app/voice/screen/voice_chat_input_view.h"
#include "app/voice/screen/voice_controls.h"
#include "app/voice/screen/voice_controls_accessory_view.h"
#include "app/voice/screen/voice_input_bar_parts.h"
#include "app/voice/screen/voice_input_bar_state.h"
#include "app/voice/screen/voice_mode_text_input_view.h"
#include "tests/app/voice/screen/voice_screen_fixture.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;
using input::CredentialsKind;
using input::SendButtonMode;
using testing::shows;

TEST(VoiceInputBarRulesTest, SendModeAndToggleRules) {
  EXPECT_EQ(voiceBarSendButtonMode(true, true, false), SendButtonMode::stop);
  EXPECT_EQ(voiceBarSendButtonMode(false, true, false), SendButtonMode::transcribing);
  EXPECT_EQ(voiceBarSendButtonMode(false, false, true), SendButtonMode::empty);
  EXPECT_EQ(voiceBarSendButtonMode(false, false, false), SendButtonMode::send);

  static const struct {
    bool presented, focused, available, compositionEmpty;
    bool voiceChat, companion;
  } cases[] = {
      {true, false, false, false, true, true},    // voice mode, field not focused
      {true, true, true, true, false, false},     // the focused field hides it
      {false, false, true, false, true, false},   // text chat: availability vs. empty composition
      {false, false, false, true, false, true},   // companion shows it for anyone with nothing typed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(voiceChatShowsToggle(c.presented, c.focused, c.available), c.voiceChat);
    EXPECT_EQ(companionShowsToggle(c.presented, c.focused, c.compositionEmpty), c.companion);
  }
}

TEST(VoiceInputBarRulesTest, OverlayAndBackdrop) {
  VoiceInputBarState typing{.isMessagesEmpty = true, .isInputEmpty = false};
  EXPECT_TRUE(showsTypeaheadsOverlay(typing, true));
  EXPECT_FALSE(showsTypeaheadsOverlay(typing, false));
  typing.isTypeaheadsBlurEnabled = false;
  EXPECT_FALSE(showsTypeaheadsOverlay(typing, true));
  EXPECT_FALSE(showsTypeaheadsOverlay({.isMessagesEmpty = false, .isInputEmpty = false}, true));

  static const struct {
    VoiceInputBarState state;
    bool cameraGate;
    std::optional<double> opacity;
  } cases[] = {
      {{.isMessagesEmpty = true, .isVoicePresented = true}, false, 0.0},
      {{.isMessagesEmpty = false, .isVoicePresented = true}, false, 1.0},
      {{.isMessagesEmpty = false, .isVoicePresented = true, .isCameraEnabled = true}, true, std::nullopt},
      {{.isMessagesEmpty = false, .isVoicePresented = true, .isCameraEnabled = true}, false, 1.0},
      {{.isMessagesEmpty = false, .isVoicePresented = true, .isCharacterPresented = true}, false, std::nullopt},
      {{.isMessagesEmpty = false, .isVoicePresented = false}, false, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(voiceModeBackdropOpacity(c.state, c.cameraGate), c.opacity);
}

// A bar at the bottom of a phone window with the sources it follows.
struct BarHost : testing::VoiceBarSources {
  testing::VoiceScreenRig rig;
  ui::TestApp app{{.loop = &rig.loop}};

  explicit BarHost(bool companion, bool voiceOn) {
    rig.voicePresented.send(voiceOn);
    attach(*rig.env);
    VoiceInputBarOptions options{.hitTestTag = companion ? "Companion" : ""};
    app.setRoot(VStack({Spacer(), companion ? CompanionCallInputView(options, rig.env) : VoiceChatInputView(options, rig.env)}));
    app.advance(0.5);
  }
  bool has(const char* id) { return shows(app, ui::byId(id)); }
  bool toggleShown() { return shows(app, ui::byId("voiceToggle")); }
};

TEST(VoiceChatInputViewTest, TextChatShowsTheComposerAndTheToggleWhenVoiceCanStart) {
  BarHost host(false, false);
  EXPECT_TRUE(host.has("composer"));
  EXPECT_TRUE(host.toggleShown());
  // Typing makes the send mode "send": voice mode cannot start.
  host.composerText.send("h");
  host.app.advance(1.5);
  EXPECT_FALSE(host.toggleShown());
  host.composerText.send("");
  host.credentials.send(CredentialsKind::authless);
  host.app.advance(1.5);
  EXPECT_FALSE(host.toggleShown());
  for (const char* key : {"ToolbarInputView", "ToolbarInputBackground", "ToolbarFooterView"}) {
    EXPECT_TRUE(host.hitTest.count(key)) << key;
  }
  // The reported size is the whole bar's.
  ASSERT_TRUE(host.barSize.value());
  const ui::Rect bar = host.app.frameInWindow(*host.app.find(ui::byId("voiceChatInput")));
  EXPECT_NEAR(host.barSize.value()->height, bar.height(), 0.5);
  EXPECT_NEAR(host.barSize.value()->width, bar.width(), 0.5);
}

TEST(VoiceChatInputViewTest, GeneratingFollowsTheSelectionAndTheList) {
  BarHost host(false, false);
  host.generating.send({"a"});
  host.app.advance(1.5);
  EXPECT_FALSE(host.toggleShown());  // stop mode
  host.selected.send("b");
  host.app.advance(1.5);
  EXPECT_TRUE(host.toggleShown());
  host.generating.send({"b", "c"});
  host.app.advance(1.5);
  EXPECT_FALSE(host.toggleShown());
  host.generating.send({});
  host.app.advance(1.5);
  EXPECT_TRUE(host.toggleShown());
}

TEST(VoiceChatInputViewTest, VoiceModeSwapsInTheControlsAndTheTextField) {
  BarHost host(false, true);
  EXPECT_FALSE(host.has("composer"));
  EXPECT_TRUE(host.has("voiceText.field"));
  EXPECT_TRUE(host.has("voiceControls.mic"));
  EXPECT_TRUE(host.toggleShown());
  for (const char* key : {"VoiceModeTextInputView", "AdvancedVoiceToggleButton", "VoiceControls",
                          "VoiceControlsAccessoryView", "ToolbarInputBackground"}) {
    EXPECT_TRUE(host.hitTest.count(key)) << key;
  }
  // A tap on the background focuses the field: the toggle and the controls go.
  host.app.tap(*host.app.find(ui::byId("voiceBar.inputBackground")));
  host.app.advance(1.5);
  EXPECT_FALSE(host.toggleShown());
  EXPECT_FALSE(host.has("voiceControls.mic"));
  // The read-aloud bar takes the accessory slot, even in voice mode.
  host.ttsOpen.send(true);
  host.app.advance(0.5);
  EXPECT_TRUE(host.has("ttsBar"));
  EXPECT_TRUE(host.hitTest.count("TextToSpeechBar"));
}

TEST(CompanionCallInputViewTest, DiffersFromTheVoiceChatBar) {
  {
    // Text chat: the toggle shows for an anonymous user in a temporary chat.
    BarHost host(true, false);
    host.credentials.send(CredentialsKind::authless);
    host.temporary.send(true);
    host.app.advance(1.5);
    EXPECT_TRUE(host.toggleShown());
    EXPECT_FALSE(host.has("callControls.mic"));
    EXPECT_TRUE(host.hitTest.count("CompanionToolbarInputView"));
  }
  {
    BarHost host(true, true);
    EXPECT_TRUE(host.has("callControls.mic"));
    EXPECT_TRUE(host.has("callControls.camera"));
    EXPECT_FALSE(host.has("voiceControls.mic"));
    for (const char* key : {"CompanionMicButton", "CompanionCameraButton", "CompanionVoiceModeTextInputView"}) {
      EXPECT_TRUE(host.hitTest.count(key)) << key;
    }
    // The camera button sends the stored theme as soon as it shows.
    EXPECT_EQ(host.themes, std::vector<models::ThemeMode>{models::ThemeMode::light});
    host.app.tap(*host.app.find(ui::byId("callControls.mic")));
    host.app.advance(1.5);
    EXPECT_TRUE(host.rig.voice->switches().muted().value());
    EXPECT_NE(host.app.find(ui::byAccessibilityLabel("Mic off")), nullptr);
    // Outside an active session the camera button does nothing.
    host.app.tap(*host.app.find(ui::byId("callControls.camera")));
    host.app.advance(1.5);
    EXPECT_FALSE(host.rig.voice->switches().enableCamera().value());
    EXPECT_EQ(host.themes.size(), 1U);
  }
}

TEST(VoiceControlsAccessoryViewTest, FollowUpsShowAfterPlaybackAndSendWhatTheyCarry) {
  EXPECT_TRUE(showFollowUps(true, true, true, false));
  EXPECT_FALSE(showFollowUps(true, false, true, false));
  EXPECT_FALSE(showFollowUps(false, true, true, false));
  EXPECT_FALSE(showFollowUps(true, true, true, true));
  EXPECT_FALSE(showFollowUps(true, true, false, false));

  auto a = std::make_shared<FollowUpSuggestion>("Tell me more", std::make_shared<FollowUpProperties>());
  auto b = std::make_shared<FollowUpSuggestion>("Tell me more", std::make_shared<FollowUpProperties>());
  EXPECT_TRUE(sameFollowUps({a}, {b}));
  EXPECT_FALSE(sameFollowUps({a}, {}));

  testing::VoiceScreenRig rig;
  rig.env->companions.hiddenGoalSuggestions = [] {
    return std::vector<std::pair<std::string, std::string>>{{"Ask her name", "What is your name?"}};
  };
  ui::TestApp app{{.loop = &rig.loop}};
  app.setRoot(VStack({Spacer(), VoiceControlsAccessoryView(false, "", rig.env)}));
  app.advance(0.3);
  EXPECT_FALSE(shows(app, ui::byId("voiceFollowUps")));
  rig.voice->status().followUpSuggestions().send({a});
  rig.voice->status().playbackDone().send(true);
  app.advance(0.5);
  ASSERT_TRUE(shows(app, ui::byId("voiceFollowUps")));
  // The toolbar's own row: the companion's suggestion, then the reply's.
  const ui::View* companionChip = app.find(ui::byId("characterFollowUp:Ask her name"));
  ASSERT_NE(companionChip, nullptr);
  app.tap(*companionChip);
  app.advance(0.3);
  ASSERT_FALSE(rig.voice->conversation().messages().empty());
  EXPECT_EQ(rig.voice->conversation().messages().back().text, "What is your name?");
  const ui::View* replyChip = app.find(ui::byAccessibilityLabel("Tell me more"));
  ASSERT_NE(replyChip, nullptr);
  app.tap(*replyChip);
  app.advance(0.3);
  EXPECT_EQ(rig.voice->conversation().messages().back().text, "Tell me more");
  EXPECT_EQ(rig.eventNames(), (std::vector<std::string>{"avatar_follow_up_tapped", "voice_mode_follow_up_selected"}));
}

TEST(VoiceControlsTest, TogglesSendTheNegationAndTheCameraSetsTheTheme) {
  BarHost host(false, true);
  host.app.tap(*host.app.find(ui::byId("voiceControls.mic")));
  host.app.advance(1.5);
  EXPECT_TRUE(host.rig.voice->switches().muted().value());
  EXPECT_NE(host.app.find(ui::byAccessibilityLabel("Mic off")), nullptr);
  host.app.tap(*host.app.find(ui::byId("voiceControls.mic")));
  host.app.tap(*host.app.find(ui::byId("voiceControls.speaker")));
  host.app.advance(1.5);
  EXPECT_FALSE(host.rig.voice->switches().muted().value());
  EXPECT_TRUE(host.rig.voice->switches().deafen().value());
  EXPECT_NE(host.app.find(ui::byAccessibilityLabel("Sound off")), nullptr);
  // The theme follows the camera subject.
  host.themes.clear();
  host.rig.voice->switches().enableCamera().send(true);
  host.rig.voice->switches().enableCamera().send(false);
  host.app.advance(1.5);
  EXPECT_EQ(host.themes, (std::vector<models::ThemeMode>{models::ThemeMode::dark, models::ThemeMode::light}));
  // The row reports its size to the voice screen.
  ASSERT_TRUE(host.rig.env->shared.voiceControlsButtonsSize.value());
  EXPECT_NEAR(host.rig.env->shared.voiceControlsButtonsSize.value()->height, 52, 0.5);
}

// The settings button opens the sheet and tells the main screen's subject,
// which the voice-mode screen follows; dragged away, the sheet clears it.
TEST(VoiceControlsTest, TheSettingsSheetsPresenceReachesTheMainScreen) {
  BarHost host(false, true);
  ASSERT_FALSE(host.settingsShown.value());
  host.app.tap(*host.app.find(ui::byId("voiceControls.settings")));
  host.app.advance(1);
  EXPECT_TRUE(host.settingsShown.value());
  ui::ViewController* sheet = host.app.window().rootViewController()->presentedViewController();
  ASSERT_NE(sheet, nullptr);
  sheet->interactiveDismiss();
  host.app.advance(1);
  EXPECT_EQ(host.app.window().rootViewController()->presentedViewController(), nullptr);
  EXPECT_FALSE(host.settingsShown.value());
}

TEST(VoiceModeTextInputViewTest, TheFieldGrowsToTenLinesAndThenScrolls) {
  BarHost host(false, true);
  host.app.tap(*host.app.find(ui::byId("voiceBar.inputBackground")));
  host.app.advance(1.5);
  const double oneLine = host.app.frameInWindow(*host.app.find(ui::byId("voiceText.field"))).height();
  ASSERT_TRUE(host.app.type("one"));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(host.app.type(" and a few more words to wrap the line"));
  host.app.advance(0.5);
  const double few = host.app.frameInWindow(*host.app.find(ui::byId("voiceText.field"))).height();
  EXPECT_GT(few, oneLine);
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(host.app.type(" and a few more words to wrap the line"));
  host.app.advance(0.5);
  const double many = host.app.frameInWindow(*host.app.find(ui::byId("voiceText.field"))).height();
  // Ten lines at most: the rest scrolls inside the field.
  EXPECT_LT(many, oneLine * 10);
  EXPECT_GT(many, few);
  EXPECT_EQ(host.composerText.value().size(), 3 + 44 * std::string(" and a few more words to wrap the line").size());
}

TEST(VoiceModeTextInputViewTest, TypingMirrorsTheComposerAndSendClearsBoth) {
  BarHost host(false, true);
  host.app.tap(*host.app.find(ui::byId("voiceBar.inputBackground")));
  host.app.advance(1.5);
  ASSERT_TRUE(host.app.type("abc"));
  host.app.advance(0.1);
  EXPECT_EQ(host.composerText.value(), "abc");
  host.app.tap(*host.app.find(ui::byId("voiceText.send")));
  host.app.advance(1.5);
  ASSERT_FALSE(host.rig.voice->conversation().messages().empty());
  EXPECT_EQ(host.rig.voice->conversation().messages().back().text, "abc");
  EXPECT_EQ(host.composerText.value(), "");
  // Unfocused with nothing typed, the send button is transparent but keeps its place.
  const ui::View* send = host.app.find(ui::byId("voiceText.send"));
  ASSERT_NE(send, nullptr);
  EXPECT_FALSE(host.app.isVisible(*send));
  EXPECT_NEAR(host.app.frameInWindow(*send).width(), 40, 0.5);
  // Return with nothing typed closes the keyboard and sends nothing.
  const auto count = host.rig.voice->conversation().messages().size();
  host.app.tap(*host.app.find(ui::byId("voiceBar.inputBackground")));
  host.app.advance(1.5);
  ASSERT_TRUE(host.app.type("\n"));

  host.app.advance(1.5);
  EXPECT_EQ(host.rig.voice->conversation().messages().size(), count);
  EXPECT_TRUE(host.toggleShown());
  EXPECT_TRUE(isDownwardSwipe(3, 20));
  EXPECT_FALSE(isDownwardSwipe(8, 20));
  EXPECT_FALSE(isDownwardSwipe(0, -20));
}

}  // namespace
}  // namespace zorb::voice

namespace zorb::voice {
namespace {

// The bar's mirrored state, shown as text so that the handlers can be
// followed on the virtual clock.
struct StateProbe : testing::VoiceBarSources {
  testing::VoiceScreenRig rig;
  runtime::PassthroughSubject<bool> conversationIsEmpty;
  ui::TestApp app{{.loop = &rig.loop}};

  StateProbe() {
    rig.voicePresented.send(false);
    attach(*rig.env);
    rig.env->composer.selectedConversationIsEmpty = runtime::Publisher<bool>(conversationIsEmpty);
    auto env = rig.env;
    app.setRoot(Component([env](ui::BuildContext& ctx) {
      VoiceBarStates states = makeVoiceBarStates(ctx);
      const VoiceInputBarState s = states.snapshot();
      const std::string text = std::string("delayed=") + (s.isVoicePresentedDelayed ? "1" : "0") +
                               " empty=" + (s.isMessagesEmpty ? "1" : "0") +
                               " generating=" + (s.isGenerating ? "1" : "0") +
                               " credentials=" + std::to_string(static_cast<int>(s.credentials));
      return followBarSources(Text(text).accessibilityIdentifier("probe"), VoiceBarKind::companionCall, states, env,
                              ctx.window());
    }));
    app.advance(0.05);
  }
  std::string text() {
    for (ui::View* v : app.findAll(ui::byId("probe"))) {
      const std::string d = app.dump(v);
      const auto open = d.find('"');
      if (open != std::string::npos) return d.substr(open + 1, d.rfind('"') - open - 1);
    }
    return {};
  }
  bool has(const std::string& part) { return text().find(part) != std::string::npos; }
};

TEST(VoiceBarStateHandlersTest, DelayedVoiceFlag) {
  {
    StateProbe p;
    p.rig.voicePresented.send(true);
    p.app.advance(0.2);
    EXPECT_TRUE(p.has("delayed=0"));
    p.app.advance(0.15);
    EXPECT_TRUE(p.has("delayed=1"));
    p.rig.voicePresented.send(false);
    p.app.advance(0.01);
    EXPECT_TRUE(p.has("delayed=0"));
  }
  {
    // Hidden again within 0.3 s: the pending check finds voice mode gone.
    StateProbe p;
    p.rig.voicePresented.send(true);
    p.app.advance(0.1);
    p.rig.voicePresented.send(false);
    p.app.advance(0.5);
    EXPECT_TRUE(p.has("delayed=0"));
  }
  {
    // Shown, hidden and shown again: the first check already sets the flag.
    StateProbe p;
    p.rig.voicePresented.send(true);
    p.app.advance(0.1);
    p.rig.voicePresented.send(false);
    p.rig.voicePresented.send(true);
    p.app.advance(0.22);
    EXPECT_TRUE(p.has("delayed=1"));
  }
}

TEST(VoiceBarStateHandlersTest, CredentialsGeneratingAndThrottledConversationChanges) {
  StateProbe p;
  EXPECT_TRUE(p.has("credentials=2"));
  p.credentials.send(input::CredentialsKind::none);
  p.selected.send("b");
  p.generating.send({"b"});
  p.app.advance(0.05);
  EXPECT_TRUE(p.has("credentials=0"));
  EXPECT_TRUE(p.has("generating=1"));
  // Until a conversation change arrives, the conversation counts as empty.
  EXPECT_TRUE(p.has("empty=1"));
  p.conversationIsEmpty.send(false);
  p.app.advance(0.01);
  EXPECT_TRUE(p.has("empty=0"));
  // Changes within 0.2 s arrive once, the latest kept.
  p.conversationIsEmpty.send(true);
  p.conversationIsEmpty.send(false);
  p.conversationIsEmpty.send(true);
  p.app.advance(0.1);
  EXPECT_TRUE(p.has("empty=0"));
  p.app.advance(0.15);
  EXPECT_TRUE(p.has("empty=1"));
}

}  // namespace
}  // namespace zorb::voice
