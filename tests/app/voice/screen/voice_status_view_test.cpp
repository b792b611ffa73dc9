// The status pill on the virtual clock: which notice or text shows for each
// set of flags, "Start talking" following the connection 0.3 s late, the
// busy notice's "Try again" after 1.2 s and the reconnect it starts; the
// waveform's bounce and the text's interpolating change.
#include "app/voice/screen/voice_status_view.h"

#include <gtest/gtest.h>

#include "platform/ui/declarative/node_view.h"
#include "platform/ui/declarative/system_version.h"
#include "tests/app/voice/screen/voice_screen_fixture.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;
using testing::shows;

struct StatusHost {
  testing::VoiceScreenRig rig;
  std::shared_ptr<testing::Rebuild> rebuild = std::make_shared<testing::Rebuild>();
  VoiceStatusInputs inputs;
  ui::TestApp app{{.loop = &rig.loop}};

  explicit StatusHost(VoiceStatusInputs first = {}) : inputs(first) {
    app.setRoot(Component([this](ui::BuildContext& ctx) {
      ctx.observe(rebuild);
      return VoiceStatusView(inputs, *rig.env->voiceManager, rig.env->companions);
    }));
    app.advance(0.1);
  }
  void set(VoiceStatusInputs next) {
    inputs = next;
    rebuild->changed();
    app.advance(0.01);
  }
  bool text(const char* t) { return shows(app, ui::byText(t)); }
  // The first view at or below `id` that records an effect.
  const ui::NodeView* effectView(const char* id, bool symbol) {
    for (ui::View* v : app.findAll(ui::byType("Modifier"), app.find(ui::byId(id)))) {
      auto* n = dynamic_cast<const ui::NodeView*>(v);
      if (n && (symbol ? n->symbolEffect.has_value() : n->contentTransition.has_value())) return n;
    }
    return nullptr;
  }
};

TEST(VoiceStatusViewTest, TheFirstMatchingStateDecidesWhatShows) {
  static const struct {
    VoiceStatusInputs in;
    const char* shown;
    const char* hidden;
  } cases[] = {
      {{}, "Connecting...", "Start talking"},
      {{.mediaInterrupted = true}, "Reconnecting...", "Connecting..."},
      {{.rateLimited = true}, "You've reached your limit, please try later", "Connecting..."},
      {{.rateLimited = true, .serversAtCapacity = true}, "We're busy, please come back later",
       "You've reached your limit, please try later"},
      {{.isConnected = true, .serversAtCapacity = true}, "We're busy, please come back later", "Start talking"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    StatusHost host;
    host.set(c.in);
    host.app.advance(1);
    EXPECT_TRUE(host.text(c.shown));
    EXPECT_FALSE(host.text(c.hidden));
  }
}

TEST(VoiceStatusViewTest, StartTalkingFollowsEachConnectionChangeAFewTenthsLate) {
  StatusHost host;
  host.set({.isConnected = true});
  // The waveform is there at once; the text waits 0.3 s.
  EXPECT_TRUE(shows(host.app, ui::byId("voiceStatus.icon")));
  host.app.advance(0.2);
  EXPECT_TRUE(host.text("Connecting..."));
  host.app.advance(0.6);
  EXPECT_TRUE(host.text("Start talking"));
  // The waveform bounces up, layer by layer, once; the text changes by
  // interpolation.
  const ui::NodeView* bounce = host.effectView("voiceStatus.icon", true);
  ASSERT_NE(bounce, nullptr);
  EXPECT_EQ(*bounce->symbolEffect, (ui::SymbolEffect{.kind = ui::SymbolEffect::Kind::bounce,
                                                     .direction = ui::SymbolEffect::Direction::up,
                                                     .byLayer = true,
                                                     .repeating = false}));
  EXPECT_TRUE(bounce->symbolEffectActive);
  const ui::NodeView* text = host.effectView("voiceStatus.text", false);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(*text->contentTransition, ui::ContentTransition::interpolate);

  // Down and up again within 0.3 s: each change lands in order, 0.3 s late.
  host.set({.isConnected = false});
  host.app.advance(0.1);
  host.set({.isConnected = true});
  host.app.advance(0.22);  // the drop has landed, the return not yet
  EXPECT_TRUE(host.text("Connecting..."));
  EXPECT_FALSE(host.text("Start talking"));
  host.app.advance(0.6);
  EXPECT_TRUE(host.text("Start talking"));
}

TEST(VoiceStatusViewTest, APillShownWhileConnectedSaysStartTalkingAFewTenthsLate) {
  // Made anew with the connection already up, as when the voice column is
  // rebuilt: no change to follow, yet the pill reads as connected.
  StatusHost host({.isConnected = true});
  EXPECT_TRUE(shows(host.app, ui::byId("voiceStatus.icon")));
  EXPECT_TRUE(host.text("Connecting..."));
  host.app.advance(0.5);
  EXPECT_TRUE(host.text("Start talking"));
  EXPECT_FALSE(host.text("Connecting..."));
  // It then follows the connection as before.
  host.set({.isConnected = false});
  host.app.advance(0.5);
  EXPECT_TRUE(host.text("Connecting..."));
}

TEST(VoiceStatusViewTest, OlderSystemsShowNoWaveform) {
  const ui::SystemVersion saved = ui::SystemVersion::current();
  ui::SystemVersion::setCurrent({17, 4});
  StatusHost host;
  host.set({.isConnected = true});
  host.app.advance(1);
  EXPECT_TRUE(host.text("Start talking"));
  EXPECT_EQ(host.app.find(ui::byId("voiceStatus.icon")), nullptr);
  ui::SystemVersion::setCurrent(saved);
}

TEST(VoiceStatusViewTest, TryAgainComesLateReconnectsAndStaysHiddenUntilBusyComesBack) {
  StatusHost host;
  websocket::WebSocketRequest request;
  request.url = "ws://voice.test/realtime";
  host.rig.voice->connection().streamingEventManager().setWebsocketRequest(request);
  host.rig.voice->connection().streamingEventManager().setReconnectWithConversationId(true);
  host.rig.voice->setConversationId("conv-1");
  host.rig.companionID = "ara";

  host.set({.serversAtCapacity = true});
  host.app.advance(0.5);
  EXPECT_FALSE(shows(host.app, ui::byId("voiceStatus.tryAgain")));
  host.app.advance(2);
  ASSERT_TRUE(shows(host.app, ui::byId("voiceStatus.tryAgain")));

  const std::size_t before = host.rig.sockets.count();
  EXPECT_TRUE(host.app.tap(*host.app.find(ui::byId("voiceStatus.tryAgain"))));
  host.app.advance(1);
  ASSERT_EQ(host.rig.sockets.count(), before + 1);
  const std::string url = host.rig.sockets.latest()->request.url;
  EXPECT_NE(url.find("conversation_id=conv-1"), std::string::npos) << url;
  EXPECT_NE(url.find("companion_id=ara"), std::string::npos) << url;
  EXPECT_FALSE(shows(host.app, ui::byId("voiceStatus.tryAgain")));
  EXPECT_TRUE(host.text("We're busy, please come back later"));

  // Still busy: the button stays away. Busy again after a break: it returns.
  host.app.advance(3);
  EXPECT_FALSE(shows(host.app, ui::byId("voiceStatus.tryAgain")));
  host.set({});
  EXPECT_TRUE(host.text("Connecting..."));
  host.set({.serversAtCapacity = true});
  host.app.advance(2);
  EXPECT_TRUE(shows(host.app, ui::byId("voiceStatus.tryAgain")));
}

}  // namespace
}  // namespace zorb::voice
