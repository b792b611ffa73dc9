// The link between the engine and a lightbox, on the real engine object:
// likes set elsewhere, generation failures, updated items and the displayed
// item reach the lightbox; its services reach the engine; another field's
// keyboard, told by the app's keyboard tracking, moves its layout.
#include "app/imagegen/viewer/lightbox_engine_link.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/conversation/cells/reply/retry_button.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/engine/lumora_image_placement.h"
#include "app/input/keyboard_tracking_view_model.h"
#include "app/shell/view_model.h"
#include "platform/websocket/scripted_web_socket.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LightboxEngineLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("lightbox-link-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    settings_ = std::move(*foundation::UserDefaults::open(home_ / "settings.json"));
    FeedLog quiet{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}};
    ImageGenerationManager::Dependencies deps{.sockets = sockets_.factory(),
                                              .session = &session_,
                                              .settings = settings_.get(),
                                              .feedURL = [] { return std::string("wss://feed.zorb.dev/ws"); },
                                              .isSignedIn = [] { return false; },
                                              .home = home_,
                                              .log = quiet};
    manager_ = std::make_unique<ImageGenerationManager>(loop_, deps);
    link_ = std::make_unique<LightboxEngineLink>(loop_, *manager_, nullptr,
                                                 [] { return std::string("https://assets.zorb.dev"); });
    LumoraImage item;
    item.imageURL = "https://assets.zorb.dev/u/1/pic.jpg";
    item.assetId = "asset-7";
    item.gridIndex = 0;
    item.progress = 100;
    lightbox_ = LumoraLightboxViewController::make(link_->services(timeline_), item, false, false);
    window_->setRootViewController(lightbox_);
    window_->layoutIfNeeded();
    loop_.runUntilIdle();
  }
  void TearDown() override {
    lightbox_.reset();
    link_.reset();
    manager_.reset();
    fs::remove_all(home_);
  }

  fs::path home_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  ui::ManualTimeline timeline_;
  std::shared_ptr<ui::Window> window_ = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline_);
  websocket::ScriptedWebSockets sockets_;
  http::UrlSession session_;
  std::unique_ptr<foundation::UserDefaults> settings_;
  std::unique_ptr<ImageGenerationManager> manager_;
  std::unique_ptr<LightboxEngineLink> link_;
  std::shared_ptr<LumoraLightboxViewController> lightbox_;
};

TEST_F(LightboxEngineLinkTest, EngineChannelsReachTheLightbox) {
  manager_->signals().setLightboxLiked().send({"asset-7", true});
  loop_.advance(500ms);
  EXPECT_TRUE(lightbox_->actionsView()->isLiked());

  manager_->signals().videoGenerationStreamingError().send("https://assets.zorb.dev/u/1/pic.jpg");
  EXPECT_FALSE(lightbox_->generation().uploadErrorView());  // delivered on the main loop's next turn
  loop_.runUntilIdle();
  ASSERT_TRUE(lightbox_->generation().uploadErrorView());
  EXPECT_EQ(lightbox_->generation().uploadErrorView()->errorOccurredLabel()->text(), "Failed to generate video");

  LumoraImage other;
  other.imageURL = "https://assets.zorb.dev/u/1/other.jpg";
  manager_->signals().currentLightboxDisplayedImage().send(other);
  loop_.runUntilIdle();
  EXPECT_FALSE(lightbox_->playback().videoViewModel()->isCurrentLightboxDisplayedImage.value());

  LumoraImage updated = lightbox_->image();
  updated.videoProgress = 40;
  updated.mode = "dance";
  manager_->placement().updateImages.send(updated);
  loop_.runUntilIdle();
  EXPECT_EQ(lightbox_->image().mode, "dance");

  // Once the lightbox is gone, nothing is delivered and nothing breaks.
  lightbox_.reset();
  window_->setRootViewController(nullptr);
  manager_->signals().videoGenerationStreamingError().send("https://assets.zorb.dev/u/1/pic.jpg");
  manager_->signals().setLightboxLiked().send({"asset-7", false});
  loop_.advance(1s);
}

TEST_F(LightboxEngineLinkTest, DisplayedItemAndToastsGoToTheEngine) {
  std::vector<std::string> toasts;
  auto sub = manager_->signals().showErrorMessage().sink([&](const std::optional<LumoraToastMessage>& t) {
    if (t) toasts.push_back(t->message);
  });
  LightboxServices services = link_->services(timeline_);
  LumoraImage item = lightbox_->image();
  services.screens.publishDisplayedImage(item);
  EXPECT_EQ(manager_->signals().currentLightboxDisplayedImage().value()->imageURL, item.imageURL);
  services.screens.showErrorMessage(LumoraToastMessage{.message = "Failed to load image"});
  EXPECT_EQ(toasts, std::vector<std::string>{"Failed to load image"});
  EXPECT_FALSE(services.generation.isConnected());
}

TEST_F(LightboxEngineLinkTest, TheScenesActivityAndTheInputControlsReachTheLightbox) {
  shell::ViewModel app(std::nullopt, &loop_);
  link_->setAppModel(&app);
  LumoraImage item = lightbox_->image();
  item.overrideIsUserUploaded = true;
  auto lightbox = LumoraLightboxViewController::make(link_->services(timeline_), item, false, false);
  lightbox->displayLayout = DisplayLayout::fullScreenWithInputBarSpace;
  window_->setRootViewController(lightbox);
  window_->layoutIfNeeded();
  loop_.runUntilIdle();
  EXPECT_TRUE(lightbox->playback().videoViewModel()->isAppActive.value());
  app.sceneIsActive.send(false);
  EXPECT_FALSE(lightbox->playback().videoViewModel()->isAppActive.value());
  app.sceneIsActive.send(true);
  EXPECT_TRUE(lightbox->playback().videoViewModel()->isAppActive.value());

  // Taller input controls leave less room for the media, at once.
  const double resting = lightbox->views().mediaContainer->frame().height();
  app.imageModeControlsContentSize.send(ui::Size{390, 60});
  loop_.runUntilIdle();
  EXPECT_DOUBLE_EQ(lightbox->views().mediaContainer->frame().height(), resting - 60);
  window_->setRootViewController(lightbox_);
}

TEST_F(LightboxEngineLinkTest, AnotherFieldsKeyboardMovesTheLayoutThroughTheAppsKeyboardTracking) {
  input::KeyboardTrackingViewModel tracking(*window_);
  link_->setKeyboardTracking(&tracking);
  LumoraImage item = lightbox_->image();
  item.overrideIsUserUploaded = true;
  auto lightbox = LumoraLightboxViewController::make(link_->services(timeline_), item, false, false);
  lightbox->displayLayout = DisplayLayout::fullScreenWithInputBarSpace;
  window_->setRootViewController(lightbox);
  window_->layoutIfNeeded();
  loop_.runUntilIdle();
  const double resting = lightbox->views().mediaContainer->frame().height();

  // The window's keyboard (no field of the composer has focus): the media
  // gives up the keyboard's height above the home indicator, and takes it
  // back when the keyboard goes.
  window_->showKeyboard(300);
  loop_.runUntilIdle();
  window_->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(lightbox->scrolling().keyboardHeight(), 300 - 34);
  EXPECT_DOUBLE_EQ(lightbox->views().mediaContainer->frame().height(), resting - (300 - 34));
  window_->hideKeyboard();
  loop_.runUntilIdle();
  window_->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(lightbox->scrolling().keyboardHeight(), 0);
  EXPECT_DOUBLE_EQ(lightbox->views().mediaContainer->frame().height(), resting);
  window_->setRootViewController(lightbox_);
}

TEST_F(LightboxEngineLinkTest, AnEditedPromptLeavesAsAFeedFrameWithTheUpsamplerSkipped) {
  manager_->connectWebsocket();
  sockets_.latest()->deliver(websocket::WebSocketEvent::Connected{});
  loop_.runUntilIdle();
  LumoraImage item = lightbox_->image();
  item.prompt.prompt = "a fox in the snow";
  auto lightbox = LumoraLightboxViewController::make(link_->services(timeline_), item, false, false);
  window_->setRootViewController(lightbox);
  window_->layoutIfNeeded();
  loop_.runUntilIdle();
  // The item's prompt is the current one and was asked for once connected.
  ASSERT_TRUE(manager_->feed().lastPrompt());
  EXPECT_EQ(manager_->feed().lastPrompt()->prompt, "a fox in the snow");
  const std::size_t before = sockets_.latest()->written.size();

  lightbox->prompts().sections()[0]->promptBreakViewDidSubmitText("a fox in the rain");
  loop_.runUntilIdle();
  ASSERT_GT(sockets_.latest()->written.size(), before);
  const std::string& frame = sockets_.latest()->written.back();
  EXPECT_NE(frame.find("a fox in the rain"), std::string::npos) << frame;
  EXPECT_NE(frame.find("\"skip_upsampler\":true"), std::string::npos) << frame;
  EXPECT_EQ(manager_->feed().lastPrompt()->prompt, "a fox in the rain");
  EXPECT_FALSE(manager_->signals().isEditingPrompt().value());
  window_->setRootViewController(lightbox_);
}

}  // namespace
}  // namespace zorb::imagegen
