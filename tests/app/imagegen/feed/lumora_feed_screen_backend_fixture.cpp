#include "app/imagegen/feed/lumora_feed_screen_backend_fixture.h"

#include <unistd.h>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/manager_feed_engine.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/testing/test_app.h"
#include "platform/websocket/web_socket_client.h"

namespace zorb::imagegen {

namespace fs = std::filesystem;

LumoraFeedScreenBackendTest::LumoraFeedScreenBackendTest() = default;
LumoraFeedScreenBackendTest::~LumoraFeedScreenBackendTest() = default;

void LumoraFeedScreenBackendTest::SetUp() {
  BackendFixture::SetUp();
  backend_ = makeBackend();
  signInWithGoogle(*backend_, "google-token-feed-screen");
  feed_.serveOn(web_);
  ASSERT_TRUE(web_.start());
  home_ = fs::temp_directory_path() / ("feed-screen-" + std::to_string(::getpid()));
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
                 .backend = [this]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return backend_; },
                 .home = home_,
                 .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}}});
}

void LumoraFeedScreenBackendTest::TearDown() {
  app_.reset();
  screen_.reset();
  manager_.reset();
  fs::remove_all(home_);
}

void LumoraFeedScreenBackendTest::show(LumoraImagePicking::Services picking, LumoraImageUpload::Services upload,
                                       FeedStackedScreens stacked) {
  screen_ = LumoraFeedScreen::create({.loop = &loop_,
                                      .manager = manager_.get(),
                                      .page = &page_,
                                      .sceneIsActive = &sceneIsActive_,
                                      .store = store_,
                                      .navigationBarSize = &navigationBarSize_,
                                      .toolbarSize = &toolbarSize_,
                                      .cameraRoll = cameraRoll_,
                                      .isSignedIn = [this] { return signedIn_; },
                                      .assetsServer = [] { return std::string("https://assets.zorb.dev/"); },
                                      .gate = [this](std::string_view gate) { return gates_.count(std::string(gate)) > 0; },
                                      .record = [this](std::string name, std::optional<double> value, auto properties) {
                                        recorded_.emplace_back(std::move(name), value);
                                        recordedProperties_.push_back(std::move(properties));
                                      },
                                      .print = [this](std::string_view line) { printed_.emplace_back(line); },
                                      .picking = std::move(picking),
                                      .upload = std::move(upload),
                                      .stacked = std::move(stacked),
                                      .sectionViews = sectionViews_});
  app_ = std::make_unique<ui::TestApp>(ui::TestAppOptions{.loop = appOnManualClock_ ? nullptr : &loop_});
  app_->setRoot(screen_);
}

const std::vector<std::shared_ptr<FeedPromptSection>>& LumoraFeedScreenBackendTest::sections() {
  return screen_->feed().sections().promptSections();
}

std::size_t LumoraFeedScreenBackendTest::knownPhotoCount() { return screen_->engine().photoAssetIDToLumoraImage().size(); }

}  // namespace zorb::imagegen
