// The feed screen over the real engine and the development backend's feed
// on loopback: the page opens and closes the websocket, a prompt's pictures
// reach its section and the screen draws again, the undo removes the
// section, and the initial feed fills a signed-in user's empty screen.
#include "app/imagegen/feed/lumora_feed_screen.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "api/backend/backend_fixture.h"
#include "api/backend/outcome_helpers.h"
#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/lumora_camera_roll_view_model.h"
#include "app/imagegen/feed/lumora_feed_screen_view.h"
#include "app/imagegen/feed/manager_feed_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/foundation/user_defaults.h"
#include "platform/permissions/permission_store.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/gradient_view.h"
#include "platform/ui/views/image_picker_controller.h"
#include "platform/ui/views/photos_picker_controller.h"
#include "platform/websocket/web_socket_client.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"
#include "zorb_api/media.pb.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using devbackend::DevWebServer;
using devbackend::LumoraFeedPeer;
namespace fs = std::filesystem;
using State = ImageGenerationConnectionState;

class LumoraFeedScreenBackendTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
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
  void TearDown() override {
    app_.reset();
    screen_.reset();
    manager_.reset();
    fs::remove_all(home_);
  }
  void show(LumoraImagePicking::Services picking = {}, LumoraImageUpload::Services upload = {},
            FeedStackedScreens stacked = {}) {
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
                                        .stacked = std::move(stacked)});
    app_ = std::make_unique<ui::TestApp>(ui::TestAppOptions{.loop = &loop_});
    app_->setRoot(screen_);
  }
  template <class F>
  bool runUntil(F done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto timer = loop_.scheduleTimer(2ms, true, [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    return done();
  }
  const std::vector<std::shared_ptr<FeedPromptSection>>& sections() { return screen_->feed().sections().promptSections(); }

  LumoraFeedPeer feed_{[](const std::map<std::string, std::string>&) -> std::optional<std::string> {
                         return std::string("user-1");
                       },
                       {}};
  DevWebServer web_;
  fs::path home_;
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
  std::set<std::string> gates_;
  std::vector<std::string> printed_;
  std::shared_ptr<LumoraFeedScreen> screen_;
  std::unique_ptr<ui::TestApp> app_;
};

TEST_F(LumoraFeedScreenBackendTest, ThePageOpensTheFeedAndAPromptsPicturesReachItsSectionUntilUndone) {
  show();
  EXPECT_EQ(manager_->feed().isConnected.value(), State::disconnected);
  page_.send(SidebarLayout::lumora);
  ASSERT_TRUE(runUntil([&] { return manager_->feed().isConnected.value() == State::connected; }));

  const int before = screen_->redraws();
  const auto prompt = manager_->sendTextPrompt("a blue heron", "req-1");
  ASSERT_TRUE(runUntil([&] {
    if (sections().empty()) return false;
    int finished = 0;
    for (const auto& row : sections().back()->imageSections) {
      for (const auto& tile : row.imageCells) finished += tile->image && tile->image->progress >= 100;
    }
    return finished == 4;
  }));
  EXPECT_EQ(sections().back()->prompt.localID, prompt.localID);
  EXPECT_GT(screen_->redraws(), before);
  app_->layout();
  EXPECT_NE(app_->find(ui::byId("lumoraFeed")), nullptr);

  // The undo of the spoken prompt takes its section away.
  manager_->deleteRequestIDSection.send("req-1");
  ASSERT_TRUE(runUntil([&] { return sections().empty(); }));

  // The scene going to the background ends the page's active time.
  sceneIsActive_.send(false);
  ASSERT_FALSE(recorded_.empty());
  EXPECT_EQ(recorded_.back().first, "feed_active_ms");
  EXPECT_GT(recorded_.back().second.value_or(0), 0);
  sceneIsActive_.send(true);

  // Leaving the page closes the socket at once (no delay configured).
  printed_.clear();
  page_.send(SidebarLayout::none);
  ASSERT_TRUE(runUntil([&] { return !manager_->speechRecognizer().isConnected(); }));
  EXPECT_NE(std::find(printed_.begin(), printed_.end(), "closing websocket immediately"), printed_.end());
}

TEST_F(LumoraFeedScreenBackendTest, TheStoresVideoResultsReachTheirTileAndTheBarsKeepTheFeedClear) {
  store_ = chat::ConversationsManager::create(
      loop_, [this]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return backend_; }, chat::ChatStoreServices{});
  // Sizes known before the view loads wait for it; later ones apply at once.
  navigationBarSize_.send(ui::Size{390, 60});
  show();
  EXPECT_EQ(screen_->view()->additionalSafeAreaInsets().top, 60);
  toolbarSize_.send(ui::Size{390, 80});
  EXPECT_EQ(screen_->view()->additionalSafeAreaInsets().bottom, 80);
  EXPECT_EQ(screen_->view()->additionalSafeAreaInsets().top, 60);

  page_.send(SidebarLayout::lumora);
  ASSERT_TRUE(runUntil([&] { return manager_->feed().isConnected.value() == State::connected; }));
  manager_->sendTextPrompt("a blue heron", "req-video");
  ASSERT_TRUE(runUntil([&] {
    return !sections().empty() && !sections().back()->imageSections.empty() &&
           sections().back()->imageSections[0].imageCells[0]->image &&
           sections().back()->imageSections[0].imageCells[0]->image->imageURL &&
           sections().back()->imageSections[0].imageCells[0]->image->progress >= 100;
  }));
  const auto& tile = sections().back()->imageSections[0].imageCells[0];
  const std::string picture = *tile->image->imageURL;
  const int before = screen_->redraws();
  store_->channels().announceVideoProgress({picture, std::nullopt, 0.4});
  EXPECT_EQ(tile->image->videoProgress, 0.4);
  store_->channels().announceVideoStreamed({picture, std::nullopt, "v/generated_video.mp4", {"a1.mp3"}, "normal", "m"});
  EXPECT_EQ(tile->image->videoURL, "https://assets.zorb.dev/v/generated_video.mp4");
  store_->channels().announceAudioStreamed({"v", {"a2.mp3"}});
  EXPECT_EQ(tile->image->audioRemoteURLs.size(), 2u);
  ASSERT_TRUE(runUntil([&] { return screen_->redraws() > before; }));
}

TEST_F(LumoraFeedScreenBackendTest, TheCameraRollsTapsAndGatesReachTheFeedAndItsVideosPlayOnlyInView) {
  runtime::ThreadPool pool(1, loop_);
  photos::PhotoLibrary library(home_ / "PhotoLibrary");
  LumoraCameraRollViewModel roll(loop_, pool, library, {});
  cameraRoll_ = &roll;
  // The screen goes before the model it borrows, however the test ends.
  std::shared_ptr<void> closeScreen(nullptr, [this](void*) {
    app_.reset();
    screen_.reset();
  });
  std::vector<bool> animate;
  auto animating = roll.shouldAnimateVideo.sink([&](bool value) { animate.push_back(value); });
  int galleries = 0;
  auto gallery = manager_->showUploadImageGallery.sink([&](std::monostate) { ++galleries; });
  std::vector<std::string> toasts;
  auto toast = manager_->showErrorMessage.sink([&](const std::optional<LumoraToastMessage>& t) {
    if (t) toasts.push_back(t->message);
  });
  show();
  // Off the page, then each condition in turn; repeats are not sent.
  page_.send(SidebarLayout::lumora);
  manager_->currentLightboxDisplayedImage.send(LumoraImage{});
  manager_->currentLightboxDisplayedImage.send(std::nullopt);
  sceneIsActive_.send(false);
  sceneIsActive_.send(false);
  sceneIsActive_.send(true);
  manager_->cameraRollViewInView.send(false);
  EXPECT_EQ(animate, (std::vector<bool>{false, true, false, true, false, true, false}));

  roll.pressedSeeAllPhotos.send({});
  EXPECT_EQ(galleries, 1);
  EXPECT_EQ(recorded_.back().first, "image_feed_camera_roll_pressed_all_photos");
  roll.collapsedPGGateShown.send({});
  EXPECT_EQ(recorded_.back().first, "image_feed_camera_roll_gate_shown");
  EXPECT_EQ(recordedProperties_.back().at("gate_presentation"), "collapsed_photo_grid");
  roll.gateContinueResult.send("authorized");
  EXPECT_EQ(recordedProperties_.back().at("status"), "authorized");

  // A photo the library cannot give is a toast, and nothing is uploaded.
  PhotoAsset gone{photos::PhotoAsset{.localIdentifier = "0000/L0/001"}};
  roll.pressedPhotoAsset.send(gone);
  ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }));
  EXPECT_EQ(toasts.back(), "Could not fetch image");

  // Managing limited access opens the limited-library picker; its choice
  // is what the app may read.
  ui::PixelBuffer pixels(4, 4);
  auto added = library.addImageData(ui::encodePng(pixels).value());
  ASSERT_TRUE(added.ok());
  roll.manageLimitedAccess.send({});
  EXPECT_EQ(recorded_.back().first, "image_feed_camera_roll_pressed_manage_limited_access");
  auto* picker = dynamic_cast<ui::PhotosPickerController*>(screen_->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->selectionLimit, 0);
  picker->pick({added->localIdentifier});
  ASSERT_TRUE(runUntil([&] { return library.limitedSelection() == std::vector<std::string>{added->localIdentifier}; }));
}

TEST_F(LumoraFeedScreenBackendTest, TheCameraStandInOpensByItsSettingAndTheCameraPermission) {
  using permissions::PermissionStatus;
  static const struct {
    bool available;
    PermissionStatus status;
    bool grants;  // the prompt's answer
    bool opens;
    int prompts;
  } cases[] = {
      {true, PermissionStatus::granted, true, true, 0},      {true, PermissionStatus::denied, true, false, 0},
      {true, PermissionStatus::restricted, true, false, 0},  {true, PermissionStatus::undetermined, true, true, 1},
      {true, PermissionStatus::undetermined, false, false, 1}, {false, PermissionStatus::granted, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.status)) + (c.available ? " available" : " unavailable"));
    permissions::PermissionStore store;
    store.setStatus(permissions::Permission::camera, c.status);
    store.setPromptAnswer(permissions::Permission::camera, c.grants);
    app_.reset();
    screen_ = LumoraFeedScreen::create({.loop = &loop_,
                                        .manager = manager_.get(),
                                        .cameraAvailable = [&c] { return c.available; },
                                        .permissions = &store});
    app_ = std::make_unique<ui::TestApp>(ui::TestAppOptions{.loop = &loop_});
    app_->setRoot(screen_);
    screen_->picking().openCamera();
    const auto until = std::chrono::steady_clock::now() + 300ms;
    runUntil([&] { return std::chrono::steady_clock::now() >= until; });
    auto* camera = dynamic_cast<ui::ImagePickerController*>(screen_->presentedViewController());
    EXPECT_EQ(camera != nullptr, c.opens);
    EXPECT_EQ(store.promptCount(permissions::Permission::camera), c.prompts);
    if (!camera) continue;
    EXPECT_EQ(camera->sourceType, ui::ImagePickerController::SourceType::camera);
    // A photo taken closes the camera.
    ui::PixelBuffer pixels(8, 8);
    camera->takePicture(ui::Image::fromPixels(pixels));
    const auto closed = std::chrono::steady_clock::now() + 600ms;
    runUntil([&] { return std::chrono::steady_clock::now() >= closed; });
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
  }
  app_.reset();
  screen_.reset();
}

TEST_F(LumoraFeedScreenBackendTest, TheLoadedViewPlaysAlongWithOtherSoundAndFadesAtItsEdges) {
  audio::AudioSession session;
  screen_ = LumoraFeedScreen::create({.loop = &loop_,
                                      .manager = manager_.get(),
                                      .audioSession = &session,
                                      .print = [this](std::string_view line) { printed_.emplace_back(line); }});
  app_ = std::make_unique<ui::TestApp>(ui::TestAppOptions{.loop = &loop_});
  app_->setRoot(screen_);
  app_->layout();
  EXPECT_EQ(session.category(), "playback");
  EXPECT_EQ(session.mode(), "default");
  EXPECT_EQ(session.options(), audio::AudioSession::kMixWithOthers);
  ASSERT_FALSE(printed_.empty());
  EXPECT_EQ(printed_.front().rfind("feed - set to playback in ", 0), 0u) << printed_.front();
  auto* mask = dynamic_cast<ui::GradientView*>(screen_->view()->layer().mask.get());
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->stops, (std::vector<ui::GradientView::Stop>{{0, ui::Color::clear()}, {0.1, ui::Color::black()},
                                                              {0.85, ui::Color::black()}, {1, ui::Color::clear()}}));
  EXPECT_EQ(mask->frame(), screen_->view()->bounds());
}

TEST_F(LumoraFeedScreenBackendTest, TheRemoteMakeVideoLabelAndIconReachTheStrip) {
  runtime::ThreadPool pool(1, loop_);
  photos::PhotoLibrary library(home_ / "PhotoLibrary");
  LumoraCameraRollViewModel roll(loop_, pool, library, {});
  runtime::CurrentValueSubject<std::optional<std::string>> text{std::string("Animate")};
  runtime::CurrentValueSubject<std::optional<std::string>> icon{std::nullopt};
  {
    auto screen = LumoraFeedScreen::create({.loop = &loop_,
                                            .manager = manager_.get(),
                                            .cameraRoll = &roll,
                                            .makeVideoButtonText = &text,
                                            .makeVideoIcon = &icon});
    EXPECT_EQ(roll.videoButtonText.value(), "Animate");
    icon.send("lumora-video");
    EXPECT_EQ(roll.videoButtonIcon.value(), "lumora-video");
  }
  text.send("Make video");
  EXPECT_EQ(roll.videoButtonText.value(), "Animate") << "the screen is gone";
}

TEST_F(LumoraFeedScreenBackendTest, ASignedInUsersEmptyScreenShowsThePublicFeedOnceItsViewLoads) {
  for (int i = 0; i < 3; ++i) {
    backend::testing::value(backend::testing::run(backend_->createMediaPost(
        zorb_api::MEDIA_POST_TYPE_IMAGE, "https://img.example/public-" + std::to_string(i) + ".png")));
  }
  signedIn_ = true;
  show();
  ASSERT_TRUE(runUntil([&] { return !sections().empty(); }));
  EXPECT_TRUE(sections().front()->isInitialFeed);
  EXPECT_EQ(sections().front()->tileCount(), 3);
  // The websocket waits for the image page.
  EXPECT_EQ(manager_->feed().isConnected.value(), State::disconnected);
}

TEST_F(LumoraFeedScreenBackendTest, ANewPromptsSectionIsScrolledOnScreenBelowTheOlderOnes) {
  for (int i = 0; i < 12; ++i) {
    backend::testing::value(backend::testing::run(backend_->createMediaPost(
        zorb_api::MEDIA_POST_TYPE_IMAGE, "https://img.example/public-" + std::to_string(i) + ".png")));
  }
  signedIn_ = true;
  show();
  ASSERT_TRUE(runUntil([&] { return !sections().empty() && sections().front()->tileCount() > 0; }));
  page_.send(SidebarLayout::lumora);
  ASSERT_TRUE(runUntil([&] { return manager_->feed().isConnected.value() == State::connected; }));
  auto finished = [&] {
    int done = 0;
    for (const auto& row : sections().back()->imageSections) {
      for (const auto& tile : row.imageCells) done += tile->image && tile->image->progress >= 100;
    }
    return done == 4;
  };
  // Two prompts: the initial feed and their truncated sections reach past
  // the screen's bottom.
  for (const char* request : {"req-1", "req-2"}) {
    const auto prompt = manager_->sendTextPrompt(std::string("a blue heron ") + request, request);
    ASSERT_TRUE(runUntil([&] { return sections().back()->prompt.localID == prompt.localID && finished(); }));
  }
  app_->layout();
  ui::View* column = app_->find(ui::byId("lumoraFeed.column"));
  ASSERT_NE(column, nullptr);
  ASSERT_GT(app_->frameInWindow(*column).height(), 844.0 + 400);

  const auto prompt = manager_->sendTextPrompt("a grey heron", "req-3");
  auto newSection = [&]() -> std::optional<ui::Rect> {
    app_->layout();
    const auto shown = app_->findAll(ui::byId("lumoraFeed.section"));
    if (sections().back()->prompt.localID != prompt.localID || shown.size() != sections().size()) return std::nullopt;
    return app_->frameInWindow(*shown.back());
  };
  // The feed scrolls (animated) until the new section's top meets the top
  // of the screen, or as far as the content goes.
  EXPECT_TRUE(runUntil([&] {
    auto frame = newSection();
    return frame && finished() && frame->minY() >= -0.5 && frame->minY() < 844 - 200;
  }));
  auto frame = newSection();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->intersects(ui::Rect{0, 0, 390, 844})) << frame->minY();
}

// A stacked screen of the test: what it was made for and what it was asked.
class StackedScreen final : public ui::ViewController, public LumoraStackViewController {
 public:
  StackedScreen(LumoraFeedStack::Presented::Kind kind, std::optional<LumoraImage> item, ui::ViewController* delegate)
      : kind(kind), item(std::move(item)), delegate(delegate) {}
  bool acceptPrompt(const LumoraPrompt&) override { return false; }
  bool acceptImageSection(const LumoraImageSection&) override { return false; }
  void openLibrary() override { ++librariesOpened; }

  LumoraFeedStack::Presented::Kind kind;
  std::optional<LumoraImage> item;
  ui::ViewController* delegate = nullptr;
  FeedLightboxAnswers answers;
  FeedLibraryAnswers libraryAnswers;
  int librariesOpened = 0;
  int paused = 0;
};

TEST_F(LumoraFeedScreenBackendTest, TilesShowTheirPicturesAndOpenStackedScreensThatTheEngineClosesAgain) {
  using Kind = LumoraFeedStack::Presented::Kind;
  // Lets the presentations' transitions end (on the loop's real time).
  auto settle = [&] {
    const auto until = std::chrono::steady_clock::now() + 400ms;
    runUntil([&] { return std::chrono::steady_clock::now() >= until; });
  };
  std::vector<std::shared_ptr<StackedScreen>> made;
  FeedStackedScreens stacked;
  stacked.makeLightbox = [&](const LumoraFeedStack::LightboxRequest& request, ui::ViewController* delegate,
                             FeedLightboxAnswers answers) {
    auto screen = std::make_shared<StackedScreen>(Kind::lightbox, request.item, delegate);
    screen->answers = std::move(answers);
    made.push_back(screen);
    return screen;
  };
  stacked.makeLibrary = [&](FeedLibraryAnswers answers) {
    auto screen = std::make_shared<StackedScreen>(Kind::library, std::nullopt, nullptr);
    screen->libraryAnswers = std::move(answers);
    made.push_back(screen);
    return screen;
  };
  stacked.describe = [](ui::ViewController& c) {
    LumoraFeedStack::Presented presented;
    if (auto* screen = dynamic_cast<StackedScreen*>(&c)) {
      presented.kind = screen->kind;
      presented.stack = screen;
      presented.pausePlayers = [screen] { ++screen->paused; };
    }
    return presented;
  };
  std::vector<bool> uploadButton;
  auto bars = manager_->showUploadImageButton.sink([&](bool shown) { uploadButton.push_back(shown); });
  show({}, {}, std::move(stacked));
  page_.send(SidebarLayout::lumora);
  ASSERT_TRUE(runUntil([&] { return manager_->feed().isConnected.value() == State::connected; }));
  manager_->sendTextPrompt("a blue heron", "req-tap");

  // The finished tiles show the pictures the backend drew.
  ASSERT_TRUE(runUntil([&] {
    app_->layout();
    return app_->findAll(ui::byId("lumoraFeed.picture")).size() == 4;
  }));
  ui::View* tile = app_->find(ui::byId("lumoraFeed.picture"));
  ASSERT_TRUE(app_->tap(*tile));
  ASSERT_EQ(made.size(), 1u);
  auto lightbox = made[0];
  EXPECT_EQ(screen_->presentedViewController(), lightbox.get());
  ASSERT_TRUE(lightbox->item && lightbox->item->imageURL);
  EXPECT_EQ(lightbox->delegate, nullptr) << "the feed answers it";
  // Without the presentation gate the lightbox covers the feed's context
  // and the feed stays underneath.
  EXPECT_EQ(lightbox->modalPresentationStyle, ui::ModalPresentationStyle::overCurrentContext);
  EXPECT_EQ(screen_->view()->window(), &app_->window());
  EXPECT_EQ(manager_->currentLightboxDisplayedImage.value()->imageURL, lightbox->item->imageURL);
  // It zooms from the tile that shows the item.
  ASSERT_EQ(lightbox->preferredTransition.kind, ui::ViewController::PreferredTransition::Kind::zoom);
  ASSERT_TRUE(lightbox->preferredTransition.sourceViewProvider);
  auto zoomedFrom = lightbox->preferredTransition.sourceViewProvider();
  ASSERT_TRUE(zoomedFrom);
  EXPECT_EQ(zoomedFrom->accessibilityIdentifier, feedTileIdentifier(*lightbox->item));
  ASSERT_FALSE(uploadButton.empty());
  EXPECT_FALSE(uploadButton.back());

  // The gallery while a lightbox is up: the lightbox opens the library.
  manager_->showGallery.send({});
  EXPECT_EQ(lightbox->librariesOpened, 1);
  EXPECT_EQ(made.size(), 1u);

  // A shared post opens above the lightbox, which pauses and hears it.
  settle();
  LumoraImage shared;
  shared.imageURL = "https://img.example/shared.png";
  shared.progress = 100;
  manager_->sharedMediaPost.send(shared);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1]->delegate, lightbox.get());
  EXPECT_EQ(lightbox->paused, 1);
  EXPECT_EQ(lightbox->presentedViewController(), made[1].get());

  // Back to the feed: both go, the bars come back.
  settle();
  manager_->dismissToFeed.send({});
  settle();
  EXPECT_EQ(screen_->presentedViewController(), nullptr);
  EXPECT_TRUE(uploadButton.back());
  EXPECT_FALSE(manager_->currentLightboxDisplayedImage.value());

  // With nothing up, the gallery presents the library, full screen behind
  // the gate; its closing brings the input bar back.
  gates_.insert(std::string(LumoraFeedStack::kFullScreenGate));
  std::vector<bool> inputShown;
  auto input = manager_->showInputView.sink([&](bool shown) { inputShown.push_back(shown); });
  app_->layout();
  const double anchorY = screen_->view()->bounds().height() - screen_->view()->safeAreaInsets().bottom - 30;
  manager_->showGallery.send({});
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[2]->kind, Kind::library);
  EXPECT_EQ(made[2]->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
  // The library zooms from the small anchor near the bottom-left corner.
  ASSERT_EQ(made[2]->preferredTransition.kind, ui::ViewController::PreferredTransition::Kind::zoom);
  ASSERT_TRUE(made[2]->preferredTransition.sourceViewProvider);
  auto anchor = made[2]->preferredTransition.sourceViewProvider();
  ASSERT_EQ(anchor, screen_->librarySourceView());
  EXPECT_EQ(anchor->frame(), (ui::Rect{10, anchorY, 20, 20}));
  settle();
  made[2]->dismiss(true);
  made[2]->libraryAnswers.closed();
  settle();
  EXPECT_EQ(inputShown, std::vector<bool>{true});
  EXPECT_TRUE(uploadButton.back());
}

// A lightbox that writes down what the upload shows on it.
class RecordingLightbox final : public UploadLightbox {
 public:
  explicit RecordingLightbox(std::vector<std::string>& lines) : lines_(lines) {}
  void showPicture(const ui::Image&) override {}
  void showOverlay(const std::string& text) override {
    overlay_ = text;
    lines_.push_back("overlay: " + text);
  }
  void hideOverlay() override { overlay_.clear(); }
  std::string overlayText() const override { return overlay_; }
  void loadContent(const LumoraImage& item) override { lines_.push_back("item: " + item.imageURL.value_or("")); }
  void startVideoGeneration(const std::optional<std::string>&, const std::string& source) override {
    lines_.push_back("video: " + source);
  }
  void showUploadError(const std::string& message, std::function<void()> retry) override {
    lines_.push_back("error: " + message);
    retry_ = std::move(retry);
  }
  void hideUploadError() override {}
  void showUploadingOverlay(const std::string&, const std::string&, const std::optional<std::string>&) override {}
  void pausePlayers() override {}

  std::function<void()> retry_;

 private:
  std::vector<std::string>& lines_;
  std::string overlay_;
};

// A stacked lightbox that shows uploads, writing down what it shows.
class StackedUploadLightbox final : public ui::ViewController, public LumoraStackViewController, public UploadLightbox {
 public:
  explicit StackedUploadLightbox(std::vector<std::string>& lines) : shown_(lines) {}
  bool acceptPrompt(const LumoraPrompt&) override { return false; }
  bool acceptImageSection(const LumoraImageSection&) override { return false; }
  void openLibrary() override {}
  void showPicture(const ui::Image&) override {}
  void showOverlay(const std::string& text) override { shown_.showOverlay(text); }
  void hideOverlay() override { shown_.hideOverlay(); }
  std::string overlayText() const override { return shown_.overlayText(); }
  void loadContent(const LumoraImage& item) override { shown_.loadContent(item); }
  void startVideoGeneration(const std::optional<std::string>& mode, const std::string& source) override {
    shown_.startVideoGeneration(mode, source);
  }
  void showUploadError(const std::string& message, std::function<void()> retry) override {
    shown_.showUploadError(message, std::move(retry));
  }
  void hideUploadError() override {}
  void showUploadingOverlay(const std::string&, const std::string&, const std::optional<std::string>&) override {}
  void pausePlayers() override {}

 private:
  RecordingLightbox shown_;
};

TEST_F(LumoraFeedScreenBackendTest, AnUploadShowsInTheStackedLightboxTheFeedOpens) {
  std::vector<std::string> lines;
  std::vector<std::shared_ptr<StackedUploadLightbox>> made;
  FeedStackedScreens stacked;
  stacked.makeLightbox = [&](const LumoraFeedStack::LightboxRequest& request, ui::ViewController*, FeedLightboxAnswers) {
    EXPECT_TRUE(request.withInputBarSpace) << "an upload leaves room for the input bar";
    made.push_back(std::make_shared<StackedUploadLightbox>(lines));
    return made.back();
  };
  LumoraImageUpload::Services upload;
  upload.uploadFile = [this](std::string jpeg) {
    return backend_->uploadFile(std::string("shared.jpg"), std::string("image/jpg"), std::move(jpeg), false, true);
  };
  show({}, std::move(upload), std::move(stacked));
  ui::PixelBuffer pixels(16, 16);
  manager_->uploadImageRequested.send({ui::Image::fromPixels(pixels), "shared_image"});
  ASSERT_TRUE(runUntil([&] { return std::find(lines.begin(), lines.end(), "video: shared_image") != lines.end(); }));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(screen_->presentedViewController(), made[0].get());
  EXPECT_EQ(lines.front(), "overlay: Uploading...");
  EXPECT_EQ(lines[1].rfind("item: https://assets.zorb.dev/", 0), 0u) << lines[1];
}

TEST_F(LumoraFeedScreenBackendTest, APickedPhotoUploadsAndStartsItsVideoAndARefusalShowsTheModerationError) {
  std::vector<std::string> lines;
  std::vector<std::shared_ptr<RecordingLightbox>> lightboxes;
  ui::PixelBuffer pixels(40, 30);
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) pixels.set(x, y, {200, 80, 40, 255});
  LumoraImagePicking::Services picking;
  picking.hasPresenter = [] { return true; };
  picking.presentPickerContainer = [&](auto picked, auto) { picked({{"photo-1", ui::Image::fromPixels(pixels)}}); };
  LumoraImageUpload::Services upload;
  upload.uploadFile = [this](std::string jpeg) {
    return backend_->uploadFile(std::string("picked.jpg"), std::string("image/jpg"), std::move(jpeg), false, true);
  };
  upload.isPresenting = [] { return false; };
  upload.openLightbox = [&](const LumoraImage&, const std::string&) {
    lightboxes.push_back(std::make_shared<RecordingLightbox>(lines));
    return std::shared_ptr<UploadLightbox>(lightboxes.back());
  };
  show(std::move(picking), std::move(upload));

  manager_->showUploadImageGallery.send({});
  ASSERT_TRUE(runUntil([&] { return lines.size() >= 4; })) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "overlay: Uploading...");
  EXPECT_TRUE(lines[1].starts_with("item: https://assets.zorb.dev/files/")) << lines[1];
  EXPECT_EQ(lines[2], "video: zorb_ios_photo_library");
  EXPECT_EQ(lines[3], "overlay: Generating video...");

  // A picture handed in by the engine is refused by the service's
  // moderation: the error, with a retry.
  lines.clear();
  server_.uploadFaults().refuseNext(1);
  screen_->picking().uploadRequestedImage(ui::Image::fromPixels(pixels), "zorb_ios_tapped_photo");
  ASSERT_TRUE(runUntil([&] { return !lines.empty() && lines.back().starts_with("error: "); }));
  EXPECT_EQ(lines.back(), "error: Image moderated");
  EXPECT_EQ(server_.uploadFaults().taken(), 1);
  ASSERT_TRUE(lightboxes.back()->retry_);
}

TEST_F(LumoraFeedScreenBackendTest, ABulkPickWithARefusalStartsTheOthersAndToastsOnceAndSkipsKnownPhotosLater) {
  ui::PixelBuffer pixels(30, 40);
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) pixels.set(x, y, {40, 120, 200, 255});
  std::vector<std::string> ids = {"a", "b", "c"};
  std::vector<std::string> videos;
  std::vector<std::string> toasts;
  auto toastSub = manager_->showErrorMessage.sink([&](const std::optional<LumoraToastMessage>& t) {
    if (t) toasts.push_back(t->message);
  });
  LumoraImagePicking::Services picking;
  picking.hasPresenter = [] { return true; };
  picking.presentPickerContainer = [&](auto picked, auto) {
    std::vector<std::pair<std::string, ui::Image>> items;
    for (const auto& id : ids) items.emplace_back(id, ui::Image::fromPixels(pixels));
    picked(std::move(items));
  };
  LumoraImageUpload::Services upload;
  upload.uploadFile = [this](std::string jpeg) {
    return backend_->uploadFile(std::string("picked.jpg"), std::string("image/jpg"), std::move(jpeg), false, true);
  };
  upload.makeVideo = [&](const LumoraImage& item, const std::string& source) {
    videos.push_back(item.stableID + " " + source);
  };
  show(std::move(picking), std::move(upload));

  server_.uploadFaults().refuseNext(1);
  manager_->showUploadImageGallery.send({});
  ASSERT_TRUE(runUntil([&] { return videos.size() == 2 && !toasts.empty(); }));
  EXPECT_EQ(toasts, std::vector<std::string>{"Some images failed to upload"});
  EXPECT_EQ(screen_->engine().photoAssetIDToLumoraImage().size(), 2u);

  // The two uploaded photos are known now: picking all three again uploads
  // only the one that was refused.
  videos.clear();
  manager_->showUploadImageGallery.send({});
  ASSERT_TRUE(runUntil([&] { return videos.size() == 1; }));
  EXPECT_EQ(screen_->engine().photoAssetIDToLumoraImage().size(), 3u);
  EXPECT_EQ(toasts.size(), 1u);
}

}  // namespace
}  // namespace zorb::imagegen
