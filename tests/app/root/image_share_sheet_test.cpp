// The image viewer's share button through the assembled app against the
// development backend, when the social apps are installed and the custom
// share is on: it presents the media share sheet (not the system's), whose
// destinations do what they say: the copy row puts the post's link on the
// pasteboard and closes the sheet, "Share on Vane" saves the picture to the
// photo library and opens the social network's composer with it, Instagram
// gets the picture under the app's identifier from its settings; every
// share reaches the app's analytics.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/conversation/container/chat_view_controller.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "app/root/image_engine.h"
#include "platform/photos/photo_library.h"
#include "tests/app/root/image_page_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;
using imagegen::LumoraLightboxViewController;

constexpr const char* kInstagramApplicationID = "9876543210987654";

class ImageShareSheetTest : public testing::ImagePageFixture {
 protected:
  void prepareApp(ZorbAppOptions& options, foundation::UserDefaults&) override {
    options.settings.instagramApplicationID = kInstagramApplicationID;
  }
  void addFlagValues(nlohmann::json& values) override {
    values["feature_gates"]["ios_lumora_tab_new_image_share_enabled"] = true;
    values["feature_gates"]["ios_instagram_sharing_enabled"] = true;
  }
  bool sheetShown() { return shown(ui::byId("share-sheet")) != nullptr; }

  // The "type" of each image share event the app's analytics received, in order.
  std::vector<std::string> shareEvents(const std::string& name) const {
    std::vector<std::string> types;
    for (const RecordedEvent& e : events_) {
      if (e.name == name) types.push_back(e.properties.value("type", "") + "/" + e.properties.value("media", ""));
    }
    return types;
  }
  void recordEvents() {
    subscription_ = app_->recordedEvents().sink([this](const RecordedEvent& e) { events_.push_back(e); });
  }

  std::vector<RecordedEvent> events_;
  runtime::Cancellable subscription_;
};

TEST_F(ImageShareSheetTest, TheViewersShareButtonPresentsTheMediaShareSheetWhoseDestinationsShare) {
  ui::SystemRecorder& system = app_->window().system();
  system.canOpenURL = [](const std::string& url) { return url.starts_with("quillet://") || url.starts_with("instagram"); };
  recordEvents();
  LumoraLightboxViewController* lightbox = openPicture();
  ASSERT_NE(lightbox, nullptr) << "no picture opened in the viewer: " << openPictureFailure;

  const std::size_t systemSheets = system.shares.size();
  hands_->tap(*lightbox->actionsView()->shareButton());
  ASSERT_TRUE(waitUntil([&] { return sheetShown(); }, 30s)) << "the share button presented no media share sheet";
  EXPECT_EQ(system.shares.size(), systemSheets) << "the system's share sheet opened instead";
  // A picture: the social network, Instagram and More; TikTok takes videos only.
  EXPECT_NE(shown(ui::byId("share-vane")), nullptr);
  EXPECT_NE(shown(ui::byId("share-instagram")), nullptr);
  EXPECT_NE(shown(ui::byId("share-more")), nullptr);
  EXPECT_EQ(hands_->findVisible(ui::byId("share-tiktok")), nullptr);

  // Copy link: the post's link from the backend, then the sheet closes.
  ASSERT_TRUE(tapWhenShown(ui::byId("share-copy-link")));
  auto copiedLink = [&]() -> std::optional<std::string> {
    const auto& items = system.pasteboard.items();
    if (items.size() != 1 || !items.front().contains("public.url")) return std::nullopt;
    return items.front().at("public.url");
  };
  ASSERT_TRUE(waitUntil([&] { return copiedLink().has_value(); }, 30s)) << "nothing was copied";
  const std::string link = *copiedLink();
  EXPECT_TRUE(link.starts_with("http")) << link;
  EXPECT_TRUE(waitUntil([&] { return hands_->findVisible(ui::byId("copy-checkmark")) != nullptr; }, 5s))
      << "the copy row does not show the copied link";
  EXPECT_TRUE(waitUntil([&] { return !sheetShown(); }, 10s)) << "the sheet stayed open after the copy";

  // Share on Vane: the picture saved to the photo library, the composer
  // opened by its deep link naming that picture and carrying the link.
  const std::size_t before = libraryPictures();
  const std::size_t opened = system.openedURLs.size();
  hands_->tap(*lightbox->actionsView()->shareButton());
  ASSERT_TRUE(waitUntil([&] { return sheetShown(); }, 30s)) << "the second share presented no sheet";
  ASSERT_TRUE(tapWhenShown(ui::byId("share-vane")));
  ASSERT_TRUE(waitUntil([&] { return system.openedURLs.size() > opened; }, 30s)) << "the composer was not opened";
  const std::string deepLink = system.openedURLs.back();
  EXPECT_TRUE(deepLink.starts_with("quillet://")) << deepLink;
  EXPECT_NE(deepLink.find("asset_id="), std::string::npos) << "the deep link names no saved picture: " << deepLink;
  EXPECT_EQ(libraryPictures(), before + 1) << "the picture was not saved to the photo library";
  EXPECT_TRUE(waitUntil([&] { return !sheetShown(); }, 10s)) << "the sheet stayed open over the composer";

  // The engine's choice of sheet and each destination taken went to analytics.
  EXPECT_EQ(shareEvents("image_feed_media_share_opened"), (std::vector<std::string>{"custom/image", "custom/image"}));
  EXPECT_EQ(shareEvents("image_feed_media_shared"), (std::vector<std::string>{"copy_link/image", "vane/image"}));
}

TEST_F(ImageShareSheetTest, InstagramGetsThePictureUnderTheApplicationIdentifierOfTheAppsSettings) {
  ui::SystemRecorder& system = app_->window().system();
  system.canOpenURL = [](const std::string& url) { return url.starts_with("instagram"); };
  recordEvents();
  LumoraLightboxViewController* lightbox = openPicture();
  ASSERT_NE(lightbox, nullptr) << "no picture opened in the viewer: " << openPictureFailure;
  hands_->tap(*lightbox->actionsView()->shareButton());
  ASSERT_TRUE(waitUntil([&] { return sheetShown(); }, 30s)) << "the share button presented no media share sheet";
  // Without the social network's app, its row offers no "Share on Vane".
  EXPECT_EQ(hands_->findVisible(ui::byId("share-vane")), nullptr);
  ASSERT_TRUE(tapWhenShown(ui::byId("share-instagram")));
  ASSERT_TRUE(waitUntil([&] { return !system.openedURLs.empty(); }, 30s)) << "Instagram was not opened";
  EXPECT_EQ(system.openedURLs.back(), std::string("instagram-stories://share?source_application=") + kInstagramApplicationID);
  const auto& items = system.pasteboard.items();
  ASSERT_EQ(items.size(), 1u);
  ASSERT_TRUE(items.front().contains("com.instagram.sharedSticker.appID"));
  EXPECT_EQ(items.front().at("com.instagram.sharedSticker.appID"), kInstagramApplicationID);
  EXPECT_TRUE(items.front().contains("com.instagram.sharedSticker.backgroundImage"));
  EXPECT_EQ(shareEvents("image_feed_media_shared"), (std::vector<std::string>{"instagram/image"}));
}

}  // namespace
}  // namespace zorb::root
