// The app program's voice mode against the development backend's realtime
// voice peer on loopback: a start presents voice mode and connects (at once
// from the top bar, 0.3 s later from the input bar), a second start opens
// nothing more, closing ends the conversation, and so does voice mode
// closed from elsewhere; the layer under the chat (whose toolbar holds the
// voice bar) shows only while voice mode is presented.
#include "platform/foundation/json_document.h"
#include "app/root/voice_mode.h"

#include <gtest/gtest.h>

#include "app/voice/session/voice_manager.h"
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
    shell::UserManagerDependencies d;
    d.loop = &loop_;
    d.store = defaults_.get();
    root::AppVoiceModeParts p;
    p.loop = &loop_;
    p.users = shell::UserManager::create(std::move(d));
    const std::string url = web_->webSocketURL("/realtime");
    p.voiceModeConfig = [url]() -> std::optional<foundation::Json> {
      return foundation::Json{{"voices", foundation::Json::array()}, {"personalities", foundation::Json::array()}, {"voiceUrl", url}};
    };
    p.isVoicePresented = &presented_;
    p.isCharacterPresented = &character_;
    p.isVoiceSettingsPresented = &settings_;
    p.log = [](std::string_view, telemetry::LogLevel) {};
    mode_ = std::make_shared<root::AppVoiceMode>(std::move(p));
  }
  void TearDown() override {
    mode_.reset();
    web_.reset();
    peer_.reset();
    backend_.reset();
  }

  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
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
  std::shared_ptr<root::AppVoiceMode> mode_;
};

TEST_F(AppVoiceModeTest, AStartPresentsAndConnectsAndEitherCloseEndsIt) {
  mode_->start(voice::VoiceModeEntryPoint::topbar);
  EXPECT_TRUE(presented_.value());
  ASSERT_TRUE(runUntil([&] { return mode_->voice().isConnected.value(); }));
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
  EXPECT_EQ(mode_->voice().entryPoint, voice::VoiceModeEntryPoint::inputbar);
  // Voice mode closed elsewhere (the Live Activity's button) ends it too.
  presented_.send(false);
  EXPECT_FALSE(mode_->voice().isActiveSession());
}

TEST_F(AppVoiceModeTest, TheLayerUnderTheChatShowsOnlyWhilePresented) {
  auto chat = std::make_shared<ui::HostingController>(ui::nodes::Text("The chat").accessibilityIdentifier("chat"));
  ui::TestApp app;
  app.setRoot(mode_->wrap(chat));
  app.advance(0.2);
  auto layerShown = [&] {
    ui::View* status = app.find(ui::byId("voice.status"));
    return status && app.isVisible(*status);
  };
  EXPECT_FALSE(layerShown());
  ASSERT_NE(app.find(ui::byId("chat")), nullptr);
  EXPECT_TRUE(app.tap(*app.find(ui::byId("chat")))) << "touches reach the chat";
  presented_.send(true);
  app.advance(0.5);
  EXPECT_TRUE(layerShown());
  EXPECT_TRUE(app.tap(*app.find(ui::byId("chat")))) << "the layer lies under the chat and its toolbar";
  presented_.send(false);
  app.advance(0.5);
  EXPECT_FALSE(layerShown());
}

}  // namespace
}  // namespace zorb::root
