// The voice-mode screen following a real voice session over real sockets
// against the development backend's realtime voice peer: the status pill to
// ready, the object box from the peer's box hook, a stale ping's poor
// connection, the sentence bubble with the camera until the peer's reply,
// busy with "Try again" reconnecting, and rate-limited.
#include <gtest/gtest.h>

#include "app/voice/screen/voice_content_view.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "platform/websocket/web_socket_client.h"
#include "tests/platform/foundation/temp_folder.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/realtime_voice_peer.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using namespace ui::nodes;

class VoiceScreenLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
    devbackend::RealtimeVoicePeer::Options options;
    options.pingInterval = 300ms;
    peer_ = backend_->makeRealtimeVoicePeer(options);
    web_ = std::make_unique<devbackend::DevWebServer>();
    peer_->serveOn(*web_);
    ASSERT_TRUE(web_->start(0));
    defaults_ = std::move(*foundation::UserDefaults::open(dir_.path() / "settings.json"));
    defaults_->set("objectsHighlightingEnabled", true);

    VoiceManager::Services s;
    s.log = [](std::string_view, telemetry::LogLevel) {};
    s.checkGate = [](std::string_view) { return true; };
    const std::string url = web_->webSocketURL("/realtime");
    s.voiceModeConfig = [url]() -> std::optional<foundation::Json> {
      return foundation::Json{{"voices", foundation::Json::array()}, {"personalities", foundation::Json::array()}, {"voiceUrl", url}};
    };
    s.defaults = defaults_.get();
    s.socketFactory = websocket::WebSocketClient::factory({}, loop_);
    s.makeAudioEngine = [this] {
      audio::VirtualAudioDevices devices;
      devices.outputSampleRate = 24000;
      return std::make_unique<audio::AudioEngine>(loop_, devices);
    };
    s.supportsHaptics = false;
    s.hasMainViewModel = true;
    voice_ = std::make_unique<VoiceManager>(loop_, s);
    env_->voiceManager = voice_.get();
    env_->companions.selectedCompanionID = [] { return std::optional<std::string>(); };
    app_.setRoot(VoiceContentView(false, env_));
    app_.advance(0.1);
  }

  void TearDown() override {
    app_.setRoot(EmptyNode());
    voice_.reset();
    web_.reset();
    peer_.reset();
    backend_.reset();
  }

  // Runs the session's loop until `done` (or a minute, which only a hang
  // takes), then lets the screen catch up.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 1min) {
    if (!done()) {
      auto poll = loop_.scheduleTimer(5ms, true, [&] {
        if (done()) loop_.stop();
      });
      auto deadline = loop_.scheduleTimer(timeout, false, [&] { loop_.stop(); });
      loop_.run();
    }
    app_.advance(0.5);
    return done();
  }
  bool shows(const ui::ViewQuery& q) {
    for (ui::View* v : app_.findAll(q)) {
      if (app_.isVisible(*v)) return true;
    }
    return false;
  }

  runtime::MainLoop loop_;
  foundation::testing::TempFolder dir_;
  std::unique_ptr<foundation::UserDefaults> defaults_;
  std::unique_ptr<devbackend::DevBackend> backend_;
  std::unique_ptr<devbackend::RealtimeVoicePeer> peer_;
  std::unique_ptr<devbackend::DevWebServer> web_;
  std::unique_ptr<VoiceManager> voice_;
  std::shared_ptr<VoiceScreenEnvironment> env_ = std::make_shared<VoiceScreenEnvironment>();
  ui::TestApp app_;
};

TEST_F(VoiceScreenLoopbackTest, TheScreenFollowsTheSessionToReadyAndDrawsThePeersBox) {
  EXPECT_TRUE(shows(ui::byText("Connecting...")));
  voice_->startSession();
  ASSERT_TRUE(runUntil([&] { return voice_->status().isConnected().value(); }));
  // The pill reads "Start talking" as it fades out.
  EXPECT_NE(app_.find(ui::byText("Start talking")), nullptr);
  // With messages in the conversation the pill goes once connected.
  app_.advance(3);
  EXPECT_FALSE(shows(ui::byId("voice.status")));

  // A stale ping marks the connection poor; held, the regular pings do not
  // clear it before the screen is looked at.
  peer_->holdPings(true);
  peer_->sendStalePing(5s);
  ASSERT_TRUE(runUntil([&] { return voice_->status().isPoorConnection().value(); }));
  EXPECT_TRUE(shows(ui::byText("Poor connection")));
  peer_->holdPings(false);

  // The box the assistant points at, from the peer's box hook.
  voice_->switches().objectHighlightingEnabled().send(true);
  app_.advance(0.2);
  bool boxed = false;
  auto seen = voice_->status().drawBoundingBox().sink([&](const UnitRect&) { boxed = true; });
  peer_->sendBoundingBox("BBoxFunctionCall(entity=keys, bounding_box=[10, 20, 50, 60])");
  ASSERT_TRUE(runUntil([&] { return boxed; }));
  ASSERT_TRUE(shows(ui::byId("detectedObject.box")));
  const ui::Rect box = app_.frameInWindow(*app_.find(ui::byId("detectedObject.box")));
  EXPECT_NEAR(box.minX(), 0.1 * 390, 1);
  EXPECT_NEAR(box.minY(), 0.2 * 844, 1);
  EXPECT_NEAR(box.width(), 0.4 * 390, 1);
  EXPECT_NEAR(box.height(), 0.4 * 844, 1);
  voice_->endSession();
}

TEST_F(VoiceScreenLoopbackTest, WithTheCameraTheSentSentenceShowsUntilThePeersReply) {
  env_->checkGate = [](std::string_view g) { return g == "ios_camera_ui_improvements_enabled"; };
  voice_->startSession();
  ASSERT_TRUE(runUntil([&] { return voice_->status().isConnected().value(); }));
  voice_->switches().enableCamera().send(true);
  app_.advance(0.2);
  bool replied = false;
  auto seen =
      voice_->messageChannels().receivedZorbMessagePublisher().sink([&](const ZorbSpeechMessage&) { replied = true; });
  voice_->textMessages().sendTextMessage("What is a fox?");
  app_.advance(0.8);
  EXPECT_TRUE(shows(ui::byText("What is a fox?")));
  ASSERT_TRUE(runUntil([&] {
    const auto c = peer_->connections();
    return !c.empty() && !c.back().transcripts.empty();
  }));
  EXPECT_EQ(peer_->connections().back().transcripts.back(), "What is a fox?");
  // The reply's first words clear it; it leaves 1.5 s later.
  ASSERT_TRUE(runUntil([&] { return replied; }, 20s));
  app_.advance(3);
  EXPECT_FALSE(shows(ui::byText("What is a fox?")));
  voice_->endSession();
}

TEST_F(VoiceScreenLoopbackTest, BusyOffersTryAgainWhichReconnects) {
  peer_->setFaults({.closePolicyAfterConnect = true});
  voice_->startSession();
  ASSERT_TRUE(runUntil([&] { return voice_->status().serversAtCapacitySubject().value(); }));
  EXPECT_TRUE(shows(ui::byText("We're busy, please come back later")));
  app_.advance(2);
  ASSERT_TRUE(shows(ui::byId("voiceStatus.tryAgain")));

  peer_->setFaults({});
  const std::size_t before = peer_->connections().size();
  ASSERT_TRUE(app_.tap(*app_.find(ui::byId("voiceStatus.tryAgain"))));
  ASSERT_TRUE(runUntil([&] { return peer_->connections().size() > before; }));
  EXPECT_FALSE(shows(ui::byId("voiceStatus.tryAgain")));
  voice_->endSession();
}

TEST_F(VoiceScreenLoopbackTest, ARateLimitedStartShowsTheLimitNotice) {
  peer_->setFaults({.refuseRateLimited = true});
  voice_->startSession();
  ASSERT_TRUE(runUntil([&] { return voice_->status().rateLimitedSubject().value(); }));
  EXPECT_TRUE(shows(ui::byText("You've reached your limit, please try later")));
  EXPECT_FALSE(shows(ui::byText("Connecting...")));
  voice_->endSession();
}

}  // namespace
}  // namespace zorb::voice
