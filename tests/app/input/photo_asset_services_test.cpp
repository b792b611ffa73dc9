/*
 * Runs picked photos from a real on-disk photo library through the composer and the assets manager
 * to the backend. PhotoAssetServices::fill equips the manager's services with photo access, and
 * the composer reaches that manager through an attachment store adapter. A test picks library
 * identifiers, then runs the loop until the matching asset has a remote id or an error. Upload
 * results are read from the store, failure marks from the composer's attachments.
 */
#include "app/input/photo_asset_services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/chat/chat_backend_fixture.h"
#include "app/chat/assets_manager_attachment_store.h"
#include "app/input/composition_manager.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::input {
namespace {

// Library photos picked in the composer, loaded from a real photo library in
// a temporary folder and uploaded to the development backend.
class PhotoAssetServicesTest : public chat::testing::ChatBackendFixture {
 protected:
  void SetUp() override {
    ChatBackendFixture::SetUp();
    // The random seed and the fixture's address go into the name to keep test instances from
    // sharing a folder, as TearDown deletes it whole.
    folder_ = std::filesystem::temp_directory_path() /
              ("composer-photos-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    library_ = std::make_shared<photos::PhotoLibrary>(folder_);
    chat::AssetsManagerServices services;
    services.loop = &loop_;
    services.background = &pool_;
    services.backend = [this] { return model_->backend(); };
    services.log = [](std::string_view, telemetry::LogLevel) {};
    // Must come before create, which takes the services by move; the photo functions have to be in
    // place by then.
    PhotoAssetServices::fill(services, library_, pool_);
    store_ = chat::AssetsManager::create(std::move(services));
    composer_ = CompositionManager::create(
        {.clock = runtime::RealClock::shared(), .assets = std::make_shared<chat::AssetsManagerAttachmentStore>(store_)});
  }
  void TearDown() override {
    // Released in reverse order of use: the composer holds the store through its adapter, and the
    // folder is removed only after both are let go.
    composer_.reset();
    store_.reset();
    std::filesystem::remove_all(folder_);
    ChatBackendFixture::TearDown();
  }
  static std::vector<std::uint8_t> png(int w, int h) {
    ui::PixelBuffer pixels(w, h);
    // Four bytes make one pixel. Setting the first to 200 and the fourth to 255 gives an opaque
    // reddish image.
    for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
      pixels.rgba[i] = 200;
      pixels.rgba[i + 3] = 255;
    }
    return ui::encodePng(pixels).value();
  }
  const models::Asset* asset(const std::string& id) {
    // The match is copied into one static object, so the pointer stays valid after the loop. The
    // next successful lookup overwrites it, so results for two ids cannot be held side by side.
    static models::Asset found;
    for (const auto& a : store_->assets.value()) {
      if (a.localID == id) {
        found = a;
        return &found;
      }
    }
    return nullptr;
  }

  std::filesystem::path folder_;
  runtime::ThreadPool pool_{2, loop_};
  std::shared_ptr<photos::PhotoLibrary> library_;
  std::shared_ptr<chat::AssetsManager> store_;
  std::shared_ptr<CompositionManager> composer_;
};

TEST_F(PhotoAssetServicesTest, APickedLibraryPhotoIsRedrawnAndUploaded) {
  auto saved = library_->addImageData(png(3000, 2000));
  ASSERT_TRUE(saved.ok()) << saved.error().describe();
  library_->requestAuthorization(photos::PhotoAccessLevel::readWrite);
  const std::string id = saved->localIdentifier;
  composer_->setPhotosPickerSelection({models::PhotosPickerItem{id}});
  // An error ends the wait as well, so a failed upload is reported below with its description
  // instead of running on until the wait gives up.
  runUntil([&] { return asset(id) && (asset(id)->remoteID || asset(id)->error); });
  const auto* uploaded = asset(id);
  ASSERT_NE(uploaded, nullptr);
  ASSERT_FALSE(uploaded->error) << uploaded->error->describe();
  EXPECT_TRUE(uploaded->remoteID);
  ASSERT_TRUE(uploaded->dimensions);
  // The 3000 by 2000 photo comes out at half size on both sides, 1500 by 1000, which keeps its
  // proportions. Half a unit is allowed for rounding.
  EXPECT_NEAR(uploaded->dimensions->width, 1500, 0.5);
  EXPECT_NEAR(uploaded->dimensions->height, 1000, 0.5);
  EXPECT_FALSE(composer_->composition().attachments[0].hasError);
}

// The system's picker hands a picked photo over whatever the app's own
// access to the library: with reading denied it still uploads. A photo the
// library does not hold marks its attachment, which stays.
TEST_F(PhotoAssetServicesTest, APickedPhotoLoadsWithTheLibraryLockedAndAnUnknownOneMarksItsAttachment) {
  auto saved = library_->addImageData(png(40, 40));
  ASSERT_TRUE(saved.ok());
  library_->setAuthorizationStatus(photos::PhotoAccessLevel::readWrite, photos::PhotoAuthorizationStatus::denied);
  const std::string unknown = "00000000-0000-0000-0000-000000000000/L0/001";
  // The order of the selection fixes the indices used below: the stored photo is attachment 0, the
  // unknown one attachment 1.
  composer_->setPhotosPickerSelection({models::PhotosPickerItem{saved->localIdentifier}, models::PhotosPickerItem{unknown}});
  runUntil([&] {
    const auto& attachments = composer_->composition().attachments;
    const auto known = asset(saved->localIdentifier);
    // Both outcomes are awaited together, since the failed lookup and the upload may finish in
    // either order.
    return attachments.size() == 2 && attachments[1].hasError && known && (known->remoteID || known->error);
  });
  EXPECT_TRUE(asset(saved->localIdentifier)->remoteID);
  EXPECT_FALSE(composer_->composition().attachments[0].hasError);
  EXPECT_EQ(composer_->composition().attachments.size(), 2u);  // nothing is lost
}

}  // namespace
}  // namespace zorb::input
