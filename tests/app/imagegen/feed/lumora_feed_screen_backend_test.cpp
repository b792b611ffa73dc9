// The feed screen over the real engine and the development backend's feed
// on loopback: the page opens and closes the websocket, a prompt's pictures
// reach its section and the screen draws again, the undo removes the
// section; the store's videos, the camera roll, the camera stand-in, the
// sound and the strip's remote label.
#include "app/imagegen/feed/lumora_feed_screen.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/lumora_camera_roll_view_model.h"
#include "app/imagegen/feed/lumora_feed_screen_backend_fixture.h"
#include "platform/audio/audio_session.h"
#include "platform/permissions/permission_store.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/pixel_buffer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/gradient_view.h"
#include "platform/ui/views/image_picker_controller.h"
#include "platform/ui/views/photos_picker_controller.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using State = ImageGenerationConnectionState;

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
  manager_->signals().deleteRequestIDSection().send("req-1");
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
  auto gallery = manager_->signals().showUploadImageGallery().sink([&](std::monostate) { ++galleries; });
  std::vector<std::string> toasts;
  auto toast = manager_->signals().showErrorMessage().sink([&](const std::optional<LumoraToastMessage>& t) {
    if (t) toasts.push_back(t->message);
  });
  show();
  // Off the page, then each condition in turn; repeats are not sent.
  page_.send(SidebarLayout::lumora);
  manager_->signals().currentLightboxDisplayedImage().send(LumoraImage{});
  manager_->signals().currentLightboxDisplayedImage().send(std::nullopt);
  sceneIsActive_.send(false);
  sceneIsActive_.send(false);
  sceneIsActive_.send(true);
  manager_->signals().cameraRollViewInView().send(false);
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

}  // namespace
}  // namespace zorb::imagegen
