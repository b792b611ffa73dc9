// The engine against the development backend's feed on loopback: a typed
// prompt's pictures are placed, and each final picture URL is downloaded
// once, with the credentials, however many tiles ask for it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/imagegen/engine/image_generation_manager.h"
#include "platform/websocket/web_socket_client.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using devbackend::DevWebServer;
using devbackend::LumoraFeedPeer;
namespace fs = std::filesystem;

class ImageGenerationManagerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    feed_.serveOn(web_);
    ASSERT_TRUE(web_.start());
    home_ = fs::temp_directory_path() / ("imagegen-backend-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    settings_ = std::move(*foundation::UserDefaults::open(home_ / "settings.json"));
    manager_ = std::make_unique<ImageGenerationManager>(
        loop_, ImageGenerationManager::Dependencies{
                   .sockets = websocket::WebSocketClient::factory({}, loop_),
                   .session = &session_,
                   .settings = settings_.get(),
                   .feedURL = [this] { return web_.webSocketURL("/ws/lumora/listen"); },
                   .credentialHeaders = [] { return MediaRequestOrigins::Headers{{"Cookie", "sso=dev"}}; },
                   .assetOrigins = {web_.baseURL()},
                   .isSignedIn = [] { return true; },
                   .backend = {},
                   .userSettings = {},
                   .popupParameters = [] { return FeedbackPopupParameters{}; },
                   .presentFeedbackPopup = [] {},
                   .recordEvent = [](const FeedAnalyticsEvent&) {},
                   .recordTimeToFirstPicture = [](double) {},
                   .home = home_,
                   .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}}});
  }
  void TearDown() override {
    manager_.reset();
    fs::remove_all(home_);
  }
  template <class F>
  bool waitUntil(F done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      loop_.advance(1ms);
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }

  LumoraFeedPeer feed_{[](const std::map<std::string, std::string>& headers) -> std::optional<std::string> {
                         auto it = headers.find("cookie");
                         if (it == headers.end() || it->second != "sso=dev") return std::nullopt;
                         return std::string("user-1");
                       },
                       {}};
  DevWebServer web_;
  fs::path home_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  http::UrlSession session_;
  std::unique_ptr<foundation::UserDefaults> settings_;
  std::unique_ptr<ImageGenerationManager> manager_;
};

TEST_F(ImageGenerationManagerBackendTest, APromptsPicturesArePlacedAndDownloadedOnceEach) {
  manager_->connectWebsocket();
  ASSERT_TRUE(waitUntil([&] { return manager_->feed().isConnected.value() == ImageGenerationConnectionState::connected; }));
  auto prompt = manager_->sendTextPrompt("a blue heron", "req-1");
  ASSERT_TRUE(waitUntil([&] { return manager_->counters().lumoraTotalImagesGenerated.value() == 4; }));
  const auto& rows = manager_->feed().promptToSections().at(prompt);
  ASSERT_EQ(rows.size(), 1u);
  const auto images = rows.begin()->second.images;
  ASSERT_EQ(images.size(), 4u);

  // The previews arrived as data; the final pictures are fetched by URL.
  int answered = 0;
  for (const auto& image : images) {
    ASSERT_TRUE(image.imageURL);
    ASSERT_TRUE(image.imageURL->starts_with(web_.baseURL() + "/lumora/pictures/"));
    for (int tile = 0; tile < 2; ++tile) {
      manager_->images().loadImageSource(*image.imageURL, [&](std::optional<ui::Image> picture) {
        EXPECT_TRUE(picture);
        ++answered;
      }, 100);
    }
  }
  // The pictures that came with their data are answered from the cache.
  EXPECT_EQ(answered, 8);
  for (const auto& request : web_.requests()) EXPECT_FALSE(request.path.starts_with("/lumora/pictures/"));

  manager_->urlToImage().removeAll();
  answered = 0;
  for (const auto& image : images) {
    for (int tile = 0; tile < 2; ++tile) {
      manager_->images().loadImageSource(*image.imageURL, [&](std::optional<ui::Image> picture) {
        EXPECT_TRUE(picture);
        ++answered;
      }, 100);
    }
  }
  ASSERT_TRUE(waitUntil([&] { return answered == 8; }));
  std::size_t downloads = 0;
  for (const auto& request : web_.requests()) {
    if (!request.path.starts_with("/lumora/pictures/")) continue;
    ++downloads;
    EXPECT_EQ(request.headers.at("cookie"), "sso=dev");
  }
  EXPECT_EQ(downloads, 4u);
}

}  // namespace
}  // namespace zorb::imagegen
