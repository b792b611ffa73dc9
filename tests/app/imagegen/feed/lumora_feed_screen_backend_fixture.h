// The feed screen's end-to-end set-up: the real engine against the
// development backend's feed on loopback (its websocket and web server), a
// signed-in backend, and the screen shown in a test app with the page, scene
// and bar sizes it follows and the events it records. The set-up's code is
// compiled once, in lumora_feed_screen_backend_fixture.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "api/backend/backend_fixture.h"
#include "app/imagegen/feed/lumora_feed_screen.h"
#include "platform/http/url_session.h"
#include "platform/runtime/current_value_subject.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"

namespace zorb::foundation {
class UserDefaults;
}  // namespace zorb::foundation
namespace zorb::ui {
class TestApp;
}  // namespace zorb::ui

namespace zorb::imagegen {

class LumoraFeedScreenBackendTest : public backend::testing::BackendFixture {
 protected:
  LumoraFeedScreenBackendTest();
  ~LumoraFeedScreenBackendTest() override;

  void SetUp() override;
  void TearDown() override;
  void show(LumoraImagePicking::Services picking = {}, LumoraImageUpload::Services upload = {},
            FeedStackedScreens stacked = {});
  template <class F>
  bool runUntil(F done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto timer = loop_.scheduleTimer(std::chrono::milliseconds(2), true, [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    return done();
  }
  const std::vector<std::shared_ptr<FeedPromptSection>>& sections();
  // How many picked photos the screen's engine knows as uploaded.
  std::size_t knownPhotoCount();

  devbackend::LumoraFeedPeer feed_{[](const std::map<std::string, std::string>&) -> std::optional<std::string> {
                                     return std::string("user-1");
                                   },
                                   {}};
  devbackend::DevWebServer web_;
  std::filesystem::path home_;
  runtime::MainLoop loop_;
  http::UrlSession session_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::unique_ptr<foundation::UserDefaults> settings_;
  std::unique_ptr<ImageGenerationManager> manager_;
  runtime::CurrentValueSubject<SidebarLayout> page_{SidebarLayout::none};
  runtime::CurrentValueSubject<bool> sceneIsActive_{true};
  std::shared_ptr<chat::ConversationsManager> store_;
  runtime::CurrentValueSubject<std::optional<ui::Size>> navigationBarSize_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<ui::Size>> toolbarSize_{std::nullopt};
  std::vector<std::pair<std::string, std::optional<double>>> recorded_;
  std::vector<std::map<std::string, std::optional<std::string>>> recordedProperties_;
  LumoraCameraRollViewModel* cameraRoll_ = nullptr;
  bool signedIn_ = false;
  // The sections' views `show` hands the screen; none: plain records.
  FeedSectionViews sectionViews_;
  // The test app moves its own manual clock, as gestures need, rather than
  // following the loop's real time.
  bool appOnManualClock_ = false;
  std::set<std::string> gates_;
  std::vector<std::string> printed_;
  std::shared_ptr<LumoraFeedScreen> screen_;
  std::unique_ptr<ui::TestApp> app_;
};

}  // namespace zorb::imagegen
