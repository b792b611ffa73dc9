// The lightbox on the real engine against the development backend on
// loopback, with pictures the user uploads: upload retries refused, stalled
// and passing, and the edit conversation streaming its pictures, one
// moderated, with a finished one opened in its own lightbox.
#include <gtest/gtest.h>

#include <chrono>

#include "app/conversation/cells/reply/retry_button.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/lumora_image_upload.h"
#include "app/imagegen/viewer/lightbox_backend_fixture.h"
#include "platform/ui/core/pixel_buffer.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;

TEST_F(LightboxBackendTest, AnUploadRetryRefusedStalledThenPassingStartsItsVideo) {
  LumoraImage placeholder = picture();
  placeholder.imageURL.reset();
  placeholder.prompt.prompt.clear();
  std::vector<std::string> videos;
  LightboxServices s = services();
  s.generation.makeVideo = [&](const LumoraImage& item, const std::optional<std::string>&, const std::string& source) {
    videos.push_back(item.assetId.value_or("-") + " " + source);
  };
  open(placeholder, s);
  lightbox_->displayLayout = DisplayLayout::fullScreenWithInputBarSpace;
  ui::PixelBuffer pixels(30, 20);
  const std::string jpeg = *LumoraImageUpload::uploadJpeg(ui::Image::fromPixels(pixels));
  lightbox_->showPicture(ui::Image::fromPixels(pixels));

  server_.uploadFaults().refuseNext(1, "failed-content-moderation");
  lightbox_->showUploadingOverlay(jpeg, "camera", std::string("photo-1"));
  ASSERT_TRUE(runUntil([&] { return lightbox_->generation().uploadErrorView() != nullptr; }));
  EXPECT_EQ(lightbox_->generation().uploadErrorView()->errorOccurredLabel()->text(), "Image moderated");
  ASSERT_FALSE(toasts_.empty());
  EXPECT_EQ(toasts_.back(), "Image moderated");

  // A stalled upload gives up after ten seconds.
  server_.uploadFaults().stallNext(1);
  const auto started = std::chrono::steady_clock::now();
  lightbox_->generation().uploadErrorView()->retryButton()->buttonConfiguration.action();
  ASSERT_TRUE(runUntil([&] { return toasts_.size() == 2; }, 30s));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 9s);
  EXPECT_EQ(lightbox_->generation().uploadErrorView()->errorOccurredLabel()->text(), "Image upload failed");

  // Then it passes: the uploaded item is shown and its video starts.
  lightbox_->generation().uploadErrorView()->retryButton()->buttonConfiguration.action();
  ASSERT_TRUE(runUntil([&] { return !videos.empty(); }));
  EXPECT_EQ(lightbox_->overlayText(), "Generating video...");
  ASSERT_TRUE(lightbox_->image().assetId);
  EXPECT_EQ(videos.back(), *lightbox_->image().assetId + " camera");
  EXPECT_EQ(lightbox_->image().stableID, "photo-1");
  EXPECT_EQ(uploaded_.count("photo-1"), 1u);
}

TEST_F(LightboxBackendTest, TheEditConversationStreamsItsPicturesAndOpensAFinishedOne) {
  LumoraImage uploaded = picture();
  uploaded.assetId = "file-edit";
  uploaded.overrideIsUserUploaded = true;
  open(uploaded, services());
  manager_->turns().editUploadedImage("file-edit", "make it snow [edit:moderated]");
  auto& model = *lightbox_->editConversation().viewModel();
  auto images = [&] {
    const auto& conversation = model.lumoraImageEditConversation.value();
    if (!conversation || conversation->messages.size() < 2) return std::vector<models::GeneratedImage>{};
    return conversation->messages.back().generatedImages;
  };
  ASSERT_TRUE(runUntil([&] {
    auto list = images();
    return list.size() == 2 && list[0].progress == 1.0 && list[1].moderated;
  }));
  const std::vector<LumoraImageEditConversation::ImageEditMessage> messages =
      model.lumoraImageEditConversation.value()->messages;
  EXPECT_TRUE(messages.front().isUser);
  EXPECT_EQ(messages.front().text, "make it snow [edit:moderated]");
  EXPECT_TRUE(lightbox_->views().scrollView->alwaysBounceVertical);

  // A finished picture opens in a lightbox of its own.
  const models::GeneratedImage finished = images().front();
  model.pressedGeneratedImage(finished, 2.0 / 3.0, std::nullopt);
  ASSERT_TRUE(runUntil([&] { return lightbox_->presentedViewController() != nullptr; }));
  auto* opened = dynamic_cast<LumoraLightboxViewController*>(lightbox_->presentedViewController());
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened->hasParent());
  EXPECT_EQ(opened->image().imageURL, finished.url);
  ASSERT_TRUE(runUntil([&] { return opened->picture().originalUIImage().has_value(); }));
}

}  // namespace
}  // namespace zorb::imagegen
