// The image tab's viewer through the assembled app against the development
// backend, as a person uses it: a picture of the prompt tapped in the feed
// opens the viewer, whose save button puts the picture into the device's
// photo library and whose share button hands its file to the system's
// share sheet, and whose make-video menu's "Speech" turns the input bar
// into the video's speech field; the input bar stays in reach over it and
// the top bar gives way to its back button.
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/conversation/container/chat_view_controller.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "app/root/image_engine.h"
#include "platform/foundation/url.h"
#include "platform/photos/photo_library.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;
using imagegen::LumoraLightboxViewController;

class ImageViewerTest : public testing::RunningAppFixture {
 protected:
  // The viewer's make-video button and its modes menu's "Speech".
  void addFlagValues(nlohmann::json& values) override {
    values["feature_gates"]["ios_show_delvar_button"] = true;
    values["feature_gates"]["ios_enable_video_speech"] = true;
  }
  // The viewer the feed presents, or null.
  LumoraLightboxViewController* viewer() {
    auto* chat = app_->chatScreen();
    ui::ViewController* feed = chat ? chat->lumoraFeedViewController() : nullptr;
    for (ui::ViewController* c = feed ? feed->presentedViewController() : nullptr; c; c = c->presentedViewController()) {
      if (auto* lightbox = dynamic_cast<LumoraLightboxViewController*>(c)) return lightbox;
    }
    return nullptr;
  }
};

TEST_F(ImageViewerTest, APictureOpenedFromTheFeedIsSavedToPhotosAndSharedThroughTheSystemSheet) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  tapWhenShown(ui::byText("Continue"), 3s);  // the tab's introduction, on the first visit
  ASSERT_TRUE(tapWhenShown(ui::byId("imageInput.field"))) << whatTakes(ui::byId("imageInput.field"));
  ASSERT_TRUE(hands_->type("a heron at dawn"));
  ASSERT_TRUE(tapWhenShown(ui::byId("imageInput.send")));

  // A finished picture of the prompt, whole on screen, tapped.
  imagegen::ImageGenerationManager& engine = app_->imageEngine().manager();
  ASSERT_TRUE(waitUntil(
      [&] {
        if (engine.currentLightboxDisplayedImage.value()) return true;
        const ui::Rect screen = app_->window().bounds();
        for (ui::View* tile : hands_->findAll(ui::byType("LumoraImageView"))) {
          const ui::Rect frame = hands_->frameInWindow(*tile);
          if (hands_->isVisible(*tile) && frame.width() > 0 && screen.contains(frame)) hands_->tap(*tile);
        }
        return false;
      },
      60s))
      << "a tap on the feed's picture opened no viewer";
  LumoraLightboxViewController* shown = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (shown = viewer()) && shown->originalUIImage().has_value(); }))
      << "the viewer's picture did not load";

  // Over the viewer the input bar stays in reach (an uploaded picture is
  // edited there) and the top bar gives way to the viewer's back button.
  EXPECT_TRUE(hands_->isHittable(*shown->backButton())) << whatTakes(ui::byId("imageInput.field"));
  ui::View* field = hands_->findVisible(ui::byId("imageInput.field"));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(hands_->isHittable(*field)) << whatTakes(ui::byId("imageInput.field"));
  // The app may add to the library without reading it: its files count.
  const std::filesystem::path library = app_->imageEngine().photoLibrary().folder();
  auto files = [&] {
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(library, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      n += it->is_regular_file() && (ext == ".png" || ext == ".jpg");
    }
    return n;
  };
  const std::size_t before = files();
  hands_->tap(*shown->actionsView()->saveButton());
  EXPECT_TRUE(waitUntil([&] { return files() == before + 1; }, 30s))
      << "the save button put nothing into the photo library";

  auto& shares = app_->window().system().shares;
  const std::size_t sheets = shares.size();
  hands_->tap(*shown->actionsView()->shareButton());
  ASSERT_TRUE(waitUntil([&] { return shares.size() == sheets + 1; }, 30s)) << "the share button opened no share sheet";
  ASSERT_EQ(shares.back().items.size(), 1u);
  // The picture's file, as a file URL.
  auto file = foundation::Url::parse(shares.back().items.front());
  ASSERT_TRUE(file) << shares.back().items.front();
  EXPECT_TRUE(std::filesystem::is_regular_file(file->path())) << file->path();
  app_->window().system().finishShare(shares.size() - 1, false);

  // The make-video button's modes menu lists "Speech", which turns the
  // input bar into the field of the video's speech.
  auto& menus = app_->window().system().menus;
  const std::size_t menusBefore = menus.size();
  hands_->tap(*shown->actionsView()->customizeVideoButton()->animateWithMenuButton());
  ASSERT_TRUE(waitUntil([&] { return menus.size() > menusBefore; }, 5s)) << "the make-video button has no modes menu";
  ASSERT_TRUE(app_->window().system().chooseMenuAction("Speech"));
  EXPECT_TRUE(waitUntil([&] { return hands_->findVisible(ui::byText("Say something")) != nullptr; }, 5s))
      << whatTakes(ui::byId("imageInput.placeholder"));

  // Back on the feed, the top bar takes touches again.
  hands_->tap(*shown->backButton());
  EXPECT_TRUE(waitUntil([&] { return viewer() == nullptr; })) << "the back button closed no viewer";
  EXPECT_TRUE(tapWhenShown(ui::byText("Ask"), 5s)) << whatTakes(ui::byText("Ask"));
}

}  // namespace
}  // namespace zorb::root
