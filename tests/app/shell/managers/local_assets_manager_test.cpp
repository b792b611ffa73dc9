// Picked photos redrawn at a width: sizes with the height rounded up and
// narrow photos enlarged, and each way the loading fails.
#include "app/shell/managers/local_assets_manager.h"

#include <gtest/gtest.h>

#include "platform/foundation/temp_folder.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::shell {
namespace {

std::vector<std::uint8_t> png(int width, int height) {
  ui::PixelBuffer pixels(width, height);
  return *ui::encodePng(pixels);
}

TEST(LocalAssetsManagerTest, PhotosComeBackAtTheWidthWithTheHeightRoundedUp) {
  const struct {
    int w, h;
    double width;
    double expectedW, expectedH;
  } cases[] = {{3000, 2000, 1500, 1500, 1000}, {1000, 333, 400, 400, 134}, {100, 50, 400, 400, 200}};
  for (const auto& c : cases) {
    const auto bytes = png(c.w, c.h);
    LocalAssetsManager local([&bytes](const models::PhotosPickerItem&) {
      return Result<std::optional<std::vector<std::uint8_t>>>(std::optional(bytes));
    });
    auto image = local.loadImage({"p"}, c.width);
    ASSERT_TRUE(image) << c.w << "x" << c.h;
    EXPECT_EQ(image->size().width, c.expectedW) << c.w << "x" << c.h;
    EXPECT_EQ(image->size().height, c.expectedH) << c.w << "x" << c.h;
  }
}

TEST(LocalAssetsManagerTest, LoadingFailuresKeepTheirKind) {
  using Loaded = Result<std::optional<std::vector<std::uint8_t>>>;
  const std::string text = "hello";
  const struct {
    const char* name;
    LocalAssetsManager::ItemLoader loader;
    std::optional<LocalAssetsManagerError> kind;  // none: the loader's own error
  } cases[] = {
      {"no bytes", [](const models::PhotosPickerItem&) { return Loaded(std::optional<std::vector<std::uint8_t>>()); },
       LocalAssetsManagerError::photoHasNoData},
      {"not an image",
       [&text](const models::PhotosPickerItem&) { return Loaded(std::optional(std::vector<std::uint8_t>(text.begin(), text.end()))); },
       LocalAssetsManagerError::couldNotLoadPhoto},
      {"loader error", [](const models::PhotosPickerItem&) { return Loaded(Error("photos", "denied", 7)); }, std::nullopt},
  };
  for (const auto& c : cases) {
    LocalAssetsManager local(c.loader);
    auto image = local.loadImage({"p"}, 400);
    ASSERT_FALSE(image) << c.name;
    EXPECT_EQ(localAssetsManagerError(image.error()), c.kind) << c.name;
    if (!c.kind) {
      EXPECT_EQ(image.error().message(), "denied");
    }
  }
}

TEST(LocalAssetsManagerTest, LibraryItemsAreReadByIdentifier) {
  foundation::testing::TempFolder folder;
  auto library = std::make_shared<photos::PhotoLibrary>(folder / "photos");
  library->setAuthorizationStatus(photos::PhotoAccessLevel::readWrite, photos::PhotoAuthorizationStatus::authorized);
  const auto bytes = png(20, 10);
  auto saved = library->addImageData(bytes);
  ASSERT_TRUE(saved);
  LocalAssetsManager local(LocalAssetsManager::libraryLoader(library));
  auto image = local.loadImage({saved->localIdentifier}, 40);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size().height, 20);
  EXPECT_FALSE(local.loadImage({"missing"}, 40));
  // A picked item comes from the system's picker, with the app's own
  // access to the library denied too.
  library->setAuthorizationStatus(photos::PhotoAccessLevel::readWrite, photos::PhotoAuthorizationStatus::denied);
  EXPECT_TRUE(local.loadImage({saved->localIdentifier}, 40));
}

}  // namespace
}  // namespace zorb::shell
