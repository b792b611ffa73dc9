// The app program's voice mode against the development backend's realtime
// voice peer on loopback: a start presents voice mode and connects (at once
// from the top bar, 0.3 s later from the input bar), a second start opens
// nothing more, closing ends the conversation, and so does voice mode
// closed from elsewhere; the camera canvas and the voice-mode screen show
// only while voice mode is presented, the screen over the chat taking only
// its controls' touches, the canvas under the chat or over it as the camera
// gate and a presented companion say. On the desktop's sound server (a
// private one) the microphone's audio reaches the peer, and a server gone
// mid-conversation fails the restart that follows with the engine's error.
#include "platform/foundation/json_document.h"
#include "app/root/voice_mode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/chat/user/user_manager.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/voice/session/voice_manager.h"
#include "platform/audio/virtual_sound_server.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "tests/platform/foundation/temp_folder.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/realtime_voice_peer.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class AppVoiceModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
    peer_ = backend_->makeRealtimeVoicePeer({});
    web_ = std::make_unique<devbackend::DevWebServer>();
    peer_->serveOn(*web_);
    ASSERT_TRUE(web_->start(0));
    defaults_ = std::move(*foundation::UserDefaults::open(dir_.path() / "settings.json"));
    mode_ = std::make_shared<root::AppVoiceMode>(parts());
  }
  root::AppVoiceModeParts parts() {
    chat::UserManagerDependencies d;
    d.loop = &loop_;
    d.store = defaults_.get();
    root::AppVoiceModeParts p;
    p.loop = &loop_;
    users_ = chat::UserManager::create(std::move(d));
    p.users = users_;
    const std::string url = web_->webSocketURL("/realtime");
    p.voiceModeConfig = [url]() -> std::optional<foundation::Json> {
      return foundation::Json{{"voices", foundation::Json::array()}, {"personalities", foundation::Json::array()}, {"voiceUrl", url}};
    };
    p.isVoicePresented = &presented_;
    p.isCharacterPresented = &character_;
    p.isVoiceSettingsPresented = &settings_;
    p.log = [](std::string_view, telemetry::LogLevel) {};
    p.checkGate = [this](std::string_view gate) { return gates_.contains(std::string(gate)); };
    p.isMessagesEmpty = [this] { return conversationEmpty_; };
    return p;
  }
  void TearDown() override {
    mode_.reset();
    web_.reset();
    peer_.reset();
    backend_.reset();
  }

  // Serves the loop until `done` (or a minute, which only a hang takes).
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 1min) {
    if (!done()) {
      auto poll = loop_.scheduleTimer(5ms, true, [&] {
        if (done()) loop_.stop();
      });
      auto deadline = loop_.scheduleTimer(timeout, false, [&] { loop_.stop(); });
      loop_.run();
    }
    return done();
  }
  std::size_t connections() const { return peer_->connections().size(); }

  runtime::MainLoop loop_;
  foundation::testing::TempFolder dir_;
  std::unique_ptr<foundation::UserDefaults> defaults_;
  std::unique_ptr<devbackend::DevBackend> backend_;
  std::unique_ptr<devbackend::RealtimeVoicePeer> peer_;
  std::unique_ptr<devbackend::DevWebServer> web_;
  runtime::CurrentValueSubject<bool> presented_{false}, character_{false}, settings_{false};
  std::set<std::string> gates_;
  bool conversationEmpty_ = true;
  std::shared_ptr<chat::UserManager> users_;
  std::shared_ptr<root::AppVoiceMode> mode_;
};

TEST_F(AppVoiceModeTest, AStartPresentsAndConnectsAndEitherCloseEndsIt) {
  mode_->start(voice::VoiceModeEntryPoint::topbar);
  EXPECT_TRUE(presented_.value());
  ASSERT_TRUE(runUntil([&] { return mode_->voice().status().isConnected().value(); }));
  mode_->start(voice::VoiceModeEntryPoint::topbar);
  EXPECT_EQ(connections(), 1U) << "a running conversation is not opened again";
  mode_->close(false);
  EXPECT_FALSE(presented_.value());
  EXPECT_FALSE(mode_->voice().isActiveSession());

  // From the input bar the conversation begins 0.3 s after voice mode shows.
  mode_->start(voice::VoiceModeEntryPoint::inputbar);
  EXPECT_TRUE(presented_.value());
  EXPECT_FALSE(mode_->voice().isActiveSession());
  ASSERT_TRUE(runUntil([&] { return mode_->voice().isActiveSession(); }, 2s));
  EXPECT_EQ(mode_->voice().entryPoint(), voice::VoiceModeEntryPoint::inputbar);
  // Voice mode closed elsewhere (the Live Activity's button) ends it too.
  presented_.send(false);
  EXPECT_FALSE(mode_->voice().isActiveSession());
}

// The session's instructions name the user of the cached profile, and a
// custom personality the user chose in the settings replaces the built-in
// one (it speaks without the name).
TEST_F(AppVoiceModeTest, TheSessionSpeaksWithTheUserByNameOrAsTheirCustomPersonality) {
  models::UserProfile profile;
  profile.userID = "u1";
  profile.givenName = "Ann";
  profile.familyName = "Lee";
  auto& users = *users_;
  users.set(chat::keys::cachedUserProfile, profile);
  auto lastInstructions = [&]() -> std::string {
    const auto all = peer_->connections();
    if (all.empty() || all.back().sessionUpdates.empty()) return "";
    const auto session = foundation::Json::parse(all.back().sessionUpdates.back(), nullptr, false);
    return session.is_object() ? session.value("instructions", "") : "";
  };
  mode_->start(voice::VoiceModeEntryPoint::topbar);
  ASSERT_TRUE(runUntil([&] { return !lastInstructions().empty(); })) << "no session update";
  EXPECT_NE(lastInstructions().find("You are speaking with Ann."), std::string::npos) << lastInstructions();
  mode_->close(false);

  models::VoicePersonality mine;
  mine.id = "mine";
  mine.isCustom = true;
  mine.title = "Pirate";
  mine.prompt = "Talk like a pirate at all times.";
  users.set(chat::keys::customVoicePersonalities, std::vector<models::VoicePersonality>{mine});
  defaults_->set("voicePersonalityID", std::string("mine"));
  mode_->start(voice::VoiceModeEntryPoint::topbar);
  ASSERT_TRUE(runUntil([&] { return connections() == 2 && !lastInstructions().empty(); })) << "no second session";
  EXPECT_NE(lastInstructions().find("Talk like a pirate at all times."), std::string::npos) << lastInstructions();
  EXPECT_EQ(lastInstructions().find("You are speaking with"), std::string::npos) << lastInstructions();
}

TEST_F(AppVoiceModeTest, OnTheSoundServerTheMicrophoneReachesThePeerAndALostServerFailsTheRestart) {
  if (!audio::VirtualSoundServer::isInstalled()) {
    GTEST_SKIP() << "the pulseaudio program is not installed (scripts/install-deps.sh installs it)";
  }
  auto server = audio::VirtualSoundServer::start();
  ASSERT_TRUE(server.ok()) << server.error().describe();
  auto p = parts();
  p.audio.soundServer = audio::SoundServerDevices{.server = (*server)->address()};
  mode_ = std::make_shared<root::AppVoiceMode>(std::move(p));
  auto appended = [&] {
    std::size_t frames = 0;
    for (const auto& connection : peer_->connections()) {
      for (const auto& frame : connection.received) frames += frame.find("input_audio_buffer.append") != std::string::npos;
    }
    return frames;
  };
  mode_->start(voice::VoiceModeEntryPoint::topbar);
  ASSERT_TRUE(runUntil([&] { return appended() >= 5; })) << "the microphone's audio reaches the peer";
  EXPECT_FALSE(mode_->voice().status().audioSetupError().value().has_value());

  (*server)->kill();
  ASSERT_TRUE(runUntil([&] { return mode_->voice().status().audioSetupError().value().has_value(); }));
  EXPECT_EQ(*mode_->voice().status().audioSetupError().value(), voice::ZorbSpeechError::failedToStartEngine);
}

TEST_F(AppVoiceModeTest, TheLayersShowOnlyWhilePresentedAndTakeOnlyTheirControlsTouches) {
  int chatTaps = 0;
  auto chat = std::make_shared<ui::HostingController>(
      ui::nodes::Button(ui::nodes::ColorNode(ui::Color::white()), [&] { ++chatTaps; }).accessibilityIdentifier("chat"));
  ui::TestApp app;
  auto wrapped = mode_->wrap(chat);
  app.setRoot(wrapped);
  app.advance(0.2);
  auto layerShown = [&] {
    ui::View* status = app.find(ui::byId("voice.status"));
    return status && app.isVisible(*status);
  };
  EXPECT_FALSE(layerShown());
  ASSERT_NE(app.find(ui::byId("chat")), nullptr);
  EXPECT_TRUE(app.tap(*app.find(ui::byId("chat")))) << "touches reach the chat";

  mode_->start(voice::VoiceModeEntryPoint::topbar);
  ASSERT_TRUE(runUntil([&] { return mode_->voice().status().isConnected().value(); }));
  app.advance(0.5);
  EXPECT_TRUE(layerShown());
  EXPECT_TRUE(app.tap(*app.find(ui::byId("chat")))) << "where the screen has no control, touches reach the chat";
  EXPECT_EQ(chatTaps, 2);
  // The camera's flip button lies over the chat, lined up with the voice
  // controls row the toolbar's bar measures, and takes its touch.
  auto bar = mode_->environment();
  bar->shared.voiceControlsButtonsSize.send(ui::Size{300, 52});
  mode_->voice().camera().setCameraEnabled(true);
  app.advance(0.5);
  ui::View* flip = app.find(ui::byId("voice.flipCamera"));
  ASSERT_NE(flip, nullptr);
  EXPECT_NEAR(app.frameInWindow(*flip).minX(), 45, 3) << "at the leading end of the row";
  EXPECT_TRUE(app.tap(*flip));
  EXPECT_EQ(chatTaps, 2);

  mode_->close(false);
  app.advance(0.5);
  EXPECT_FALSE(layerShown());
}

TEST_F(AppVoiceModeTest, TheStatusLineGoesOnceTheFirstTurnReachesTheConversation) {
  // The conversation learns of a turn on a later turn of the loop, as the
  // transcript mirror writes it there.
  auto mirrored =
      runtime::Publisher<voice::ZorbSpeechMessage>(mode_->voice().messageChannels().sentUserMessagePublisher())
          .receiveOn(loop_)
          .sink([&](const voice::ZorbSpeechMessage&) { conversationEmpty_ = false; });
  ui::TestApp app;
  app.setRoot(mode_->wrap(std::make_shared<ui::HostingController>(ui::nodes::ColorNode(ui::Color::white()))));
  mode_->start(voice::VoiceModeEntryPoint::topbar);
  ASSERT_TRUE(runUntil([&] { return mode_->voice().status().isConnected().value(); }));
  app.advance(2);
  auto statusShown = [&] {
    ui::View* status = app.find(ui::byId("voice.status"));
    return status && app.isVisible(*status);
  };
  ASSERT_TRUE(statusShown()) << "shown on entry";
  mode_->voice().textMessages().sendTextMessage("What is a fox?");
  ASSERT_TRUE(runUntil([&] { return !conversationEmpty_; }, 5s));
  for (int i = 0; i < 4; ++i) app.advance(0.5);
  EXPECT_FALSE(statusShown()) << "hidden once the conversation has a message";
}

TEST_F(AppVoiceModeTest, WithTheCameraGateTheCanvasLiesUnderTheChatUnlessACompanionIsPresented) {
  for (bool gate : {false, true}) {
    SCOPED_TRACE(gate ? "gate on" : "gate off");
    gates_ = gate ? std::set<std::string>{"ios_camera_ui_improvements_enabled"} : std::set<std::string>{};
    auto chat = std::make_shared<ui::HostingController>(ui::nodes::Text("The chat"));
    ui::TestApp app;
    auto wrapped = mode_->wrap(chat);
    app.setRoot(wrapped);
    app.advance(0.2);
    auto order = [&] {
      std::vector<std::string> names;
      for (const auto& v : wrapped->view()->subviews()) names.push_back(v.get() == chat->view() ? "chat" : v->className());
      return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(order(), gate ? (Names{"VoiceCanvasLayer", "chat", "VoiceContentLayer"})
                            : (Names{"chat", "VoiceCanvasLayer", "VoiceContentLayer"}));
    character_.send(true);
    EXPECT_EQ(order(), (Names{"chat", "VoiceCanvasLayer", "VoiceContentLayer"}));
    character_.send(false);
  }
}

}  // namespace
}  // namespace zorb::root
