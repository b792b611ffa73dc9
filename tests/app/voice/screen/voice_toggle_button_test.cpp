// The voice toggle buttons: labels by voice state, companion conversation
// and gate; what a tap does (close, plain start, companion start) by
// permission and companion; the permission sheet's close starting voice;
// the sizes of both kinds.
#include "app/voice/screen/voice_toggle_button.h"

#include <gtest/gtest.h>

#include "app/voice/permissions/zorb_speech_permission_view_model.h"
#include "platform/permissions/permission_store.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/view_renderer.h"
#include "tests/app/voice/screen/voice_screen_fixture.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;
using testing::shows;

// Starts from the phone traits and changes only the interface style, so a light and a dark case
// differ in nothing else.
ui::TraitCollection traitsOf(bool dark) {
  ui::TraitCollection traits = ui::TraitCollection::phone();
  traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  return traits;
}

// Hosts one button on the rig's virtual loop and swaps the environment's hooks for recorders, so a
// test taps and then reads what was called. The hooks capture this, so a host must stay where it
// was built. The app comes last among the members: it needs rig.loop when it is made, and it is
// destroyed before the rig, store and subject its view uses.
struct ToggleHost {
  testing::VoiceScreenRig rig;
  permissions::PermissionStore store;
  runtime::CurrentValueSubject<std::string> localID{"local-1"};
  // Borrowed: null until the button asks for a permission model, and usable only while the
  // receiver of that model keeps it alive.
  ZorbSpeechPermissionViewModel* flow = nullptr;
  std::vector<bool> closed;
  std::vector<std::string> companionStarts;
  int resigned = 0, activitiesEnded = 0;
  ui::TestApp app;

  // The hooks go in before the view is built, and prepare runs after them, so a case can set its
  // companion and gates, or replace a hook, before the button first reads them.
  ToggleHost(VoiceToggleKind kind, bool on, permissions::PermissionStatus mic,
             std::function<void(testing::VoiceScreenRig&)> prepare = {}, bool dark = false)
      : app(ui::TestAppOptions{.traits = traitsOf(dark), .loop = &rig.loop}) {
    store.setStatus(permissions::Permission::microphone, mic);
    rig.env->mainScreen.closeAudioMode = [this](bool companion) { closed.push_back(companion); };
    rig.env->companions.startCompanionSessionFromButton = [this](const VoiceCompanionCharacter& c) { companionStarts.push_back(c.id); };
    rig.env->composer.resignComposer = [this] { ++resigned; };
    rig.env->system.endSpeechLiveActivities = [this] { ++activitiesEnded; };
    rig.env->composer.selectedConversationLocalID = &localID;
    rig.env->system.makePermissionViewModel = [this] {
      auto model = std::make_unique<ZorbSpeechPermissionViewModel>(rig.loop, store, false);
      // The raw pointer is taken before ownership leaves with the return, which lets a test play
      // the user's answer on the model the button holds.
      flow = model.get();
      return model;
    };
    if (prepare) prepare(rig);
    // The spacers push the button into the bottom trailing corner, from which the size test
    // measures its margins.
    app.setRoot(VStack({Spacer(), HStack({Spacer(), VoiceToggleButton(kind, on, rig.env)})}));
    app.advance(0.2);
  }
  ui::Rect frame() { return app.frameInWindow(*app.find(ui::byId("voiceToggle"))); }
  // The half second after the tap lets the work it starts run on the virtual clock before a test
  // reads the recorders.
  void tap() {
    app.tap(*app.find(ui::byId("voiceToggle")));
    app.advance(0.5);
  }
};

// The companion wording needs both a companion and the gate: "ara" with the gate gives "Chat" or
// "Talk", while "ara" without it falls back to "Stop" or "Speak".
TEST(VoiceToggleButtonTest, Labels) {
  static const struct {
    bool on;
    std::optional<std::string> companion;
    bool gate;
    const char* text;
  } cases[] = {
      {true, std::nullopt, true, "Stop"}, {true, "ara", true, "Chat"},   {true, "ara", false, "Stop"},
      {false, std::nullopt, true, "Speak"}, {false, "ara", true, "Talk"}, {false, "ara", false, "Speak"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ToggleHost host(VoiceToggleKind::advanced, c.on, permissions::PermissionStatus::granted, [&](testing::VoiceScreenRig& rig) {
      rig.companionID = c.companion;
      if (c.gate) rig.gates.insert("ios_text_companions");
    });
    EXPECT_TRUE(shows(host.app, ui::byText(c.text)));
    // The spoken label names the action, whatever the drawn text.
    EXPECT_NE(host.app.find(ui::byAccessibilityLabel(c.on ? "Stop" : "Speak")), nullptr);
    // No tap has happened yet: showing the button ends the live activities by itself, once,
    // whether it is on or off.
    EXPECT_EQ(host.activitiesEnded, 1);
  }
}

// A button that is on closes, passing whether a companion is in the call. One that is off starts a
// companion only if its id is among the visible characters, and plain voice otherwise. The empty
// lists and zero counts matter as much as the filled ones, since they show that one tap does not
// take two paths.
TEST(VoiceToggleButtonTest, TapOutcomes) {
  static const struct {
    const char* name;
    bool on;
    std::optional<std::string> companion;
    bool visible;  // the companion is among the visible characters
    std::vector<bool> closed;
    int plainStarts;
    std::vector<std::string> companionStarts;
  } cases[] = {
      {"on closes", true, std::nullopt, false, {false}, 0, {}},
      {"on closes the companion call", true, "ara", true, {true}, 0, {}},
      {"off starts voice", false, std::nullopt, false, {}, 1, {}},
      {"off with a companion calls it", false, "ara", true, {}, 0, {"ara"}},
      {"an unknown companion starts plain voice", false, "ghost", false, {}, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToggleHost host(VoiceToggleKind::advanced, c.on, permissions::PermissionStatus::granted, [&](testing::VoiceScreenRig& rig) {
      rig.companionID = c.companion;
      // "ghost" is set as the companion id but gets no visible entry, which is what sends its tap
      // to the plain start.
      if (c.visible) rig.visible = std::vector<VoiceCompanionCharacter>{{"ara", "Ara", "ara", false}};
    });
    host.tap();
    EXPECT_EQ(host.closed, c.closed);
    EXPECT_EQ(static_cast<int>(host.rig.voiceStarts.size()), c.plainStarts);
    if (c.plainStarts) {
      EXPECT_EQ(host.rig.voiceStarts[0], VoiceModeEntryPoint::inputbar);
    }
    EXPECT_EQ(host.companionStarts, c.companionStarts);
    // Only a start takes the focus from the composer; closing leaves it alone.
    EXPECT_EQ(host.resigned, c.on ? 0 : 1);
  }
}

TEST(VoiceToggleButtonTest, WithoutPermissionTheSheetAsksAndItsCloseStartsOnlyWhenGranted) {
  for (const bool grant : {true, false}) {
    SCOPED_TRACE(grant);
    ToggleHost host(VoiceToggleKind::advanced, false, permissions::PermissionStatus::undetermined);
    host.tap();
    EXPECT_TRUE(host.rig.voiceStarts.empty());
    ASSERT_NE(host.flow, nullptr);
    // The answer goes out before the sheet closes, because the close is the moment the button
    // decides. In the other order it would still find the old status.
    host.flow->micPermissionStatus.send(grant ? ZorbSpeechPermissionStatus::granted : ZorbSpeechPermissionStatus::denied);
    host.flow->presentPermissionSheet.send(false);
    host.app.advance(0.5);
    EXPECT_EQ(host.rig.voiceStarts.size(), grant ? 1U : 0U);
  }
}

// The icon beside the text is drawn in the text's colour, so it shows on
// the capsule (black in the light look, white in the dark one).
TEST(VoiceToggleButtonTest, TheIconShowsOnItsCapsuleInBothLooks) {
  static const struct {
    bool on, companion, dark;
  } cases[] = {{false, false, false}, {false, false, true}, {true, true, false}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "on " << c.on << " dark " << c.dark);
    ToggleHost host(
        VoiceToggleKind::advanced, c.on, permissions::PermissionStatus::granted,
        [&](testing::VoiceScreenRig& rig) {
          if (c.companion) rig.companionID = "ara";
          rig.gates.insert("ios_text_companions");
        },
        c.dark);
    ui::View* icon = host.app.find(ui::byId("voiceToggle.icon"));
    ASSERT_NE(icon, nullptr);
    const ui::Rect frame = host.app.frameInWindow(*icon);
    // The canvas is 390 by 844 points at scale 2, so the loops below double the icon's frame: an
    // edge at 300 points is pixel 600.
    ui::CairoContext ctx(390, 844, 2);
    ctx.fillRect({0, 0, 390, 844}, c.dark ? ui::Color::black() : ui::Color::white());
    ui::ViewRenderer::draw(host.app.window(), ctx);
    const ui::PixelBuffer pixels = ctx.pixels();
    // The capsule is the label colour; the icon's strokes are the other.
    int strokes = 0;
    for (int y = static_cast<int>(frame.minY() * 2); y < static_cast<int>(frame.maxY() * 2); ++y) {
      for (int x = static_cast<int>(frame.minX() * 2); x < static_cast<int>(frame.maxX() * 2); ++x) {
        // One channel is enough to tell black from white. The two limits leave a gap for blended
        // edges: a red of 120 counts as a stroke in neither look.
        const int red = pixels.at(x, y)[0];
        if (c.dark ? red < 96 : red > 160) ++strokes;
      }
    }
    // Twenty pixels at scale 2 cover five square points, enough to prove that something was drawn
    // without fixing the icon's shape.
    EXPECT_GT(strokes, 20) << "icon drawn over " << frame.width() << "x" << frame.height();
  }
}

// Width is 96 in each case, whatever the label; only the advanced kind changes height and margins
// when it is turned on.
TEST(VoiceToggleButtonTest, SizesByKindAndState) {
  static const struct {
    VoiceToggleKind kind;
    bool on;
    double height, trailing, bottom;
  } cases[] = {
      {VoiceToggleKind::advanced, false, 36, 10, 8},
      {VoiceToggleKind::advanced, true, 48, 0, 0},
      {VoiceToggleKind::companion, false, 40, 0, 0},
      {VoiceToggleKind::companion, true, 40, 0, 0},
  };
  for (const auto& c : cases) {
    ToggleHost host(c.kind, c.on, permissions::PermissionStatus::granted);
    const ui::Rect f = host.frame();
    EXPECT_NEAR(f.width(), 96, 0.5);
    EXPECT_NEAR(f.height(), c.height, 0.5);
    EXPECT_NEAR(390 - f.maxX(), c.trailing, 0.5);
    // The bottom margin is measured from 844 - 34 = 810. The advanced button that is off has a
    // margin of 8, so it ends at 802 and, being 36 high, begins at 766.
    EXPECT_NEAR(844 - 34 - f.maxY(), c.bottom, 0.5);
  }
}

}  // namespace
}  // namespace zorb::voice
