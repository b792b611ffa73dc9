// The voice-mode layer following a voice session on the virtual clock: the
// status pill's visibility, the bubble's rules, presets, the flip button,
// the layer's inset above the voice bar and the permission sheet's close.
#include "app/voice/screen/voice_content_view.h"

#include <gtest/gtest.h>

#include "app/voice/permissions/zorb_speech_permission_view_model.h"
#include "platform/permissions/permission_store.h"
#include "tests/app/voice/screen/voice_screen_fixture.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;
using testing::shows;

// Runs the voice layer alone on the rig's loop. app comes last, so it is built after the rig whose
// loop it takes and destroyed before it.
struct ScreenHost {
  testing::VoiceScreenRig rig;
  std::shared_ptr<testing::Rebuild> rebuild = std::make_shared<testing::Rebuild>();
  bool messagesEmpty;
  ui::TestApp app{{.loop = &rig.loop}};

  // prepare runs before the root is set, so gates, presets, the companion and env pointers are in
  // place for the first build. It is called only inside this constructor, which is why tests may
  // pass lambdas that capture their locals by reference.
  explicit ScreenHost(bool empty, std::function<void(testing::VoiceScreenRig&)> prepare = {}) : messagesEmpty(empty) {
    // Calling an empty std::function would throw, and hosts without preparation pass none.
    if (prepare) prepare(rig);
    app.setRoot(Component([this](ui::BuildContext& ctx) {
      ctx.observe(rebuild);
      return VoiceContentView(messagesEmpty, rig.env);
    }));
    app.advance(0.1);
  }
  // messagesEmpty is a plain bool read during the build, so the rebuild has to be requested. The
  // short advance leaves most of any following transition to the caller.
  void setMessagesEmpty(bool empty) {
    messagesEmpty = empty;
    rebuild->changed();
    app.advance(0.05);
  }
  bool status() { return shows(app, ui::byId("voice.status")); }
  bool bubble() { return shows(app, ui::byId("voice.bubble")); }
  // Publishes on the channel directly. Tests for the companions page use
  // textMessages().sendTextMessage() instead, because there the number of messages the session
  // holds counts too.
  void said(const std::string& text) {
    rig.voice->messageChannels().sentUserMessagePublisher().send(
        ZorbSpeechMessage::typedText(text, foundation::Date()));
    app.advance(1);
  }
  // Does not advance the clock: the caller chooses how long to wait for the bubble to go.
  void replied() {
    rig.voice->messageChannels().receivedZorbMessagePublisher().send(
        ZorbSpeechMessage::typedText("reply", foundation::Date()));
  }
};

TEST(VoiceContentViewTest, TheStatusPillGoesOnceMessagesExistAndTheSessionIsConnected) {
  // A conversation with messages: shown until connected, gone 1.5 s later.
  ScreenHost full(false);
  EXPECT_TRUE(full.status());
  full.rig.voice->status().isConnected().send(true);
  // Three seconds cover the 1.5 s delay and leave time for the pill to fade out.
  full.app.advance(3);
  EXPECT_FALSE(full.status());

  // Rate-limited: the pill (with its notice) stays.
  ScreenHost limited(false);
  // Sent and given time to arrive before the connection, so the limit is already known when the
  // hiding would start.
  limited.rig.voice->status().rateLimitedSubject().send(true);
  limited.app.advance(0.1);
  limited.rig.voice->status().isConnected().send(true);
  limited.app.advance(3);
  EXPECT_TRUE(limited.status());
  EXPECT_TRUE(shows(limited.app, ui::byText("You've reached your limit, please try later")));

  // Empty: the pill and the presets stay until the first message.
  ScreenHost empty(true, [](testing::VoiceScreenRig& rig) {
    rig.gates.insert("voice_mode_suggestions_enabled");
    rig.presets = std::vector<models::VoicePreset>{{std::nullopt, std::nullopt, "Story", "Tell me a story"}};
  });
  // Connected for the same 3 s that hid the pill above, so here it stays because the conversation
  // is empty and not because too little time has passed.
  empty.rig.voice->status().isConnected().send(true);
  empty.app.advance(3);
  EXPECT_TRUE(empty.status());
  EXPECT_TRUE(shows(empty.app, ui::byId("voicePresets")));
  // Nothing is sent by the session at this point: the change of messagesEmpty alone must make both
  // the pill and the presets go.
  empty.setMessagesEmpty(false);
  empty.app.advance(2);
  EXPECT_FALSE(empty.status());
  EXPECT_FALSE(shows(empty.app, ui::byId("voicePresets")));
}

TEST(VoiceContentViewTest, PoorConnectionCapsuleFollowsTheSession) {
  ScreenHost host(false);
  host.rig.voice->status().isPoorConnection().send(true);
  host.app.advance(1);
  EXPECT_TRUE(shows(host.app, ui::byText("Poor connection")));
  host.rig.voice->status().isPoorConnection().send(false);
  host.app.advance(1);
  EXPECT_FALSE(shows(host.app, ui::byText("Poor connection")));
}

// The rows pin two ways to a bubble. With the camera on, one of the gate, object highlighting or a
// selected companion is enough. On the companions page no camera is needed, but the session must
// hold enough messages: the sentence alone is too few, one earlier message plus the sentence will
// do.
TEST(VoiceContentViewTest, BubbleRules) {
  static const struct {
    const char* name;
    bool camera, cameraGate, highlighting;
    std::optional<std::string> companion;
    bool companionsPage;
    int earlierMessages;  // messages the session holds before the sentence
    bool shown;
  } cases[] = {
      {"camera with the gate", true, true, false, std::nullopt, false, 0, true},
      {"camera without the gate", true, false, false, std::nullopt, false, 0, false},
      {"no camera: sentence not taken", false, true, true, std::nullopt, false, 0, false},
      {"highlighting with the camera", true, false, true, std::nullopt, false, 0, true},
      {"companion selected, camera on", true, false, false, "ara", false, 0, true},
      {"companions page, too few messages", false, false, false, "ara", true, 0, false},
      {"companions page, enough messages", false, false, false, "ara", true, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenHost host(false, [&](testing::VoiceScreenRig& rig) {
      if (c.cameraGate) rig.gates.insert("ios_camera_ui_improvements_enabled");
      rig.companionID = c.companion;
      rig.companionsPage.send(c.companionsPage);
    });
    // The switches are set before the sentence is sent, because they decide whether it is taken
    // when it arrives.
    host.rig.voice->switches().enableCamera().send(c.camera);
    host.rig.voice->switches().objectHighlightingEnabled().send(c.highlighting);
    // Sent through the session so that it holds them. In the last row "earlier" is the first
    // message and "What is this?" the second, which reaches the minimum.
    for (int i = 0; i < c.earlierMessages; ++i) host.rig.voice->textMessages().sendTextMessage("earlier");
    host.app.advance(0.5);
    // The session's own send publishes too; the sentence is the latest one.
    host.rig.voice->textMessages().sendTextMessage("What is this?");
    host.app.advance(1);
    EXPECT_EQ(host.bubble(), c.shown);
    if (c.shown) {
      // Checked by text as well, since in the last row a bubble left over from "earlier" would
      // also count as shown.
      EXPECT_TRUE(shows(host.app, ui::byText("What is this?")));
      // A reply makes the bubble go after a delay; the 4 s below outlast it. Rows without a bubble
      // have nothing to withdraw.
      host.replied();
      host.app.advance(4);
      EXPECT_FALSE(host.bubble());
    }
  }
}

TEST(VoiceContentViewTest, TurningTheCameraOffHidesTheBubbleButKeepsTheSentence) {
  ScreenHost host(false, [](testing::VoiceScreenRig& rig) { rig.gates.insert("ios_camera_ui_improvements_enabled"); });
  host.rig.voice->switches().enableCamera().send(true);
  host.said("Look at this");
  EXPECT_TRUE(host.bubble());
  // No reply has come, so the bubble's going is due to the camera alone. Once the camera is back
  // on, the old text must return without a new message.
  host.rig.voice->switches().enableCamera().send(false);
  host.app.advance(4);
  EXPECT_FALSE(host.bubble());
  host.rig.voice->switches().enableCamera().send(true);
  host.app.advance(1);
  EXPECT_TRUE(shows(host.app, ui::byText("Look at this")));
  // An empty sentence changes nothing.
  host.said("");
  EXPECT_TRUE(shows(host.app, ui::byText("Look at this")));
}

// Compares the chat page with the companions page, both with the camera on. Only the chat page has
// the flip button, and its bubble sits further to the leading side.
TEST(VoiceContentViewTest, FlipButtonAndBubbleInsetByPage) {
  ScreenHost chat(false, [](testing::VoiceScreenRig& rig) { rig.gates.insert("ios_camera_ui_improvements_enabled"); });
  // The button is placed by the reported width of the controls: 300 points centred in a 390-point
  // window start at (390 - 300) / 2 = 45.
  chat.rig.env->shared.voiceControlsButtonsSize.send(ui::Size{300, 52});
  chat.rig.voice->switches().enableCamera().send(true);
  chat.said("Hello there");
  const ui::View* flip = chat.app.find(ui::byId("voice.flipCamera"));
  ASSERT_NE(flip, nullptr);
  const ui::Rect f = chat.app.frameInWindow(*flip);
  EXPECT_NEAR(f.width(), kCameraFlipButtonLength, 0.5);
  // Centred in a 52-point column at the leading edge of the controls' width.
  EXPECT_NEAR(f.minX(), (390 - 300) / 2.0 + (kVoiceControlsButtonHeight - kCameraFlipButtonLength) / 2, 0.5);
  chat.app.tap(*flip);
  EXPECT_EQ(chat.rig.haptics, 1);  // no camera model: the haptic only
  const double chatBubbleX = chat.app.frameInWindow(*chat.app.find(ui::byId("voice.bubble"))).minX();

  ScreenHost page(false, [](testing::VoiceScreenRig& rig) {
    rig.companionID = "ara";
    rig.companionsPage.send(true);
  });
  page.rig.voice->switches().enableCamera().send(true);
  // The first message only brings the session to the minimum the companions page asks for.
  page.rig.voice->textMessages().sendTextMessage("one");
  // The same text as on the chat page, so both bubbles are equally wide and their leading edges
  // can be compared.
  page.rig.voice->textMessages().sendTextMessage("Hello there");
  page.app.advance(1);
  EXPECT_EQ(page.app.find(ui::byId("voice.flipCamera")), nullptr);
  ASSERT_TRUE(page.bubble());
  const double pageBubbleX = page.app.frameInWindow(*page.app.find(ui::byId("voice.bubble"))).minX();
  // Centred: the 86-point leading inset moves it half as far.
  EXPECT_NEAR(pageBubbleX - chatBubbleX, kBubblePreviewInset / 2, 0.5);
}

TEST(VoiceContentViewTest, OverACompanionTheLayerIsDrawnDarkWhateverTheAppsLook) {
  ScreenHost page(false, [](testing::VoiceScreenRig& rig) {
    rig.companionID = "ara";
    rig.companionsPage.send(true);
  });
  page.rig.voice->textMessages().sendTextMessage("one");
  page.rig.voice->textMessages().sendTextMessage("Hello there");
  page.app.advance(1);
  // Looks the bubble up on every call, as a rebuild may replace the view. A missing bubble gives
  // unspecified, which matches neither expected style.
  auto bubbleStyle = [&] {
    const ui::View* bubble = page.app.find(ui::byId("voice.bubble"));
    return bubble ? bubble->traitCollection().userInterfaceStyle : ui::UserInterfaceStyle::unspecified;
  };
  ASSERT_TRUE(page.bubble());
  EXPECT_EQ(bubbleStyle(), ui::UserInterfaceStyle::dark) << "the companion's call draws its sentence dark";
  // Back on the chat page the sentence stays, in the app's own look (light).
  page.rig.companionsPage.send(false);
  page.app.advance(0.5);
  ASSERT_TRUE(page.bubble());
  EXPECT_EQ(bubbleStyle(), ui::UserInterfaceStyle::light);
}

// The first row holds every condition and the next four break one each. The last shows that the
// companion ID "none" counts as no companion.
TEST(VoiceContentViewTest, PresetsShowOnlyWhenEveryConditionHoldsAndATapSendsThePrompt) {
  static const struct {
    const char* name;
    bool gate, camera, hasList;
    std::optional<std::string> companion;
    bool shown;
  } cases[] = {
      {"all hold", true, false, true, std::nullopt, true},
      {"gate off", false, false, true, std::nullopt, false},
      {"camera on", true, true, true, std::nullopt, false},
      {"no list", true, false, false, std::nullopt, false},
      {"companion", true, false, true, "ara", false},
      {"companion none", true, false, true, "none", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenHost host(true, [&](testing::VoiceScreenRig& rig) {
      if (c.gate) rig.gates.insert("voice_mode_suggestions_enabled");
      if (c.hasList) rig.presets = std::vector<models::VoicePreset>{{std::nullopt, std::nullopt, "Story", "Tell me a story"}};
      rig.companionID = c.companion;
    });
    host.rig.voice->switches().enableCamera().send(c.camera);
    host.app.advance(1);
    EXPECT_EQ(shows(host.app, ui::byId("voicePresets")), c.shown);
    // The tap and its event can be checked only where there is a preset to tap.
    if (!c.shown) continue;
    ASSERT_TRUE(host.app.tap(*host.app.find(ui::byId("voicePreset"))));
    host.app.advance(0.1);
    ASSERT_FALSE(host.rig.voice->conversation().messages().empty());
    // The prompt is sent, not the title "Story" that the preset also carries.
    EXPECT_EQ(host.rig.voice->conversation().messages().back().text, "Tell me a story");
    // The selection must be the second event and the last; a tap that logged twice would fail
    // here.
    ASSERT_EQ(host.rig.events.size(), 2U);
    EXPECT_EQ(host.rig.events[1].name, "voice_mode_preset_selected");
    EXPECT_EQ(host.rig.events[1].properties.at("prompt"), telemetry::AnalyticsValue(std::string("Tell me a story")));
  }
}

// A personality picked in the settings sheet shows its presets as soon as
// the sheet closes, with nothing else changing on the screen.
TEST(VoiceContentViewTest, ThePersonalityPickedInTheSettingsBringsItsPresetsWhenTheSheetCloses) {
  // Declared before host, because the env keeps its address and it has to outlive the views that
  // follow it.
  runtime::CurrentValueSubject<bool> settingsShown{false};
  ScreenHost host(true, [&](testing::VoiceScreenRig& rig) {
    rig.gates.insert("voice_mode_suggestions_enabled");
    rig.env->mainScreen.isVoiceSettingsPresented = &settingsShown;
  });
  // The gate is on and the conversation empty, so only the missing list keeps the presets away.
  EXPECT_FALSE(shows(host.app, ui::byId("voicePresets")));
  settingsShown.send(true);
  host.app.advance(0.5);
  // A plain assignment that notifies nobody. The false sent next is what must make the screen read
  // the list again.
  host.rig.presets = std::vector<models::VoicePreset>{{std::nullopt, std::nullopt, "Story", "Tell me a story"}};
  settingsShown.send(false);
  host.app.advance(1);
  EXPECT_TRUE(shows(host.app, ui::byId("voicePresets")));
}

TEST(VoiceContentViewTest, TheLayerKeepsClearOfTheVoiceBar) {
  ScreenHost host(false);
  // With a bar of 120 points the pill's bottom edge is expected at 844 - 34 - 120 - 16 = 674.
  host.rig.toolbarSize.send(ui::Size{390, 120});
  host.app.advance(0.5);
  const ui::Rect status = host.app.frameInWindow(*host.app.find(ui::byId("voice.status")));
  // 16 points below the pill, then the bar's height (the window has no
  // extra safe area in the layer's frame).
  EXPECT_NEAR(status.maxY(), 844 - 34 - 120 - 16, 1.0);
}

TEST(VoiceContentViewTest, ClosingThePermissionSheetStartsVoiceOrReturnsToTheMiddlePage) {
  for (const bool granted : {true, false}) {
    SCOPED_TRACE(granted);
    permissions::PermissionStore store;
    std::unique_ptr<ZorbSpeechPermissionViewModel> flow;
    ScreenHost host(false, [&](testing::VoiceScreenRig& rig) {
      // Made inside the hook because it needs the rig's loop and must be in the env before the
      // first build. The env gets only a raw pointer; the test keeps the ownership.
      flow = std::make_unique<ZorbSpeechPermissionViewModel>(rig.loop, store, false);
      rig.env->system.permissionViewModel = flow.get();
      rig.voice->setEntryPoint(VoiceModeEntryPoint::topbar);
    });
    flow->presentPermissionSheet.send(true);
    host.app.advance(1);
    // The microphone's answer goes in before the sheet closes, because the close is the moment
    // that either starts voice or turns back.
    flow->micPermissionStatus.send(granted ? ZorbSpeechPermissionStatus::granted : ZorbSpeechPermissionStatus::denied);
    flow->presentPermissionSheet.send(false);
    host.app.advance(1);
    if (granted) {
      // Exactly one start, carrying the entry point set on the session above. The denied case
      // expects the opposite pair: no start and one return to the middle page.
      EXPECT_EQ(host.rig.voiceStarts, (std::vector<std::optional<VoiceModeEntryPoint>>{VoiceModeEntryPoint::topbar}));
      EXPECT_EQ(host.rig.middlePageShown, 0);
    } else {
      EXPECT_TRUE(host.rig.voiceStarts.empty());
      EXPECT_EQ(host.rig.middlePageShown, 1);
    }
  }
}

}  // namespace
}  // namespace zorb::voice
