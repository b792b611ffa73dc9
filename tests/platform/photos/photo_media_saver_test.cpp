// Adding pictures and videos from files: identifiers in the platform's
// form, videos kept as copies, pictures that do not decode refused, and
// nothing added without access or without a file.
#include "platform/photos/photo_media_saver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "platform/ui/core/image_codec.h"

namespace zorb::photos {
namespace {

struct PhotoMediaSaverTest : ::testing::Test {
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("photo_media_saver_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  void SetUp() override {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return folder / name;
  }
};

TEST_F(PhotoMediaSaverTest, AddsPicturesAndVideosFromFiles) {
  PhotoLibrary library(folder / "PhotoLibrary");
  PhotoMediaSaver saver(library);
  ASSERT_EQ(saver.requestAddAuthorization(), PhotoAuthorizationStatus::authorized);
  ui::PixelBuffer pixels(4, 4);
  auto png = ui::encodePng(pixels);
  ASSERT_TRUE(png.ok());
  const auto picture = write("p.png", std::string(png->begin(), png->end()));
  auto pictureID = saver.addFile(picture, PhotoMediaType::image);
  ASSERT_TRUE(pictureID.ok());
  EXPECT_TRUE(std::regex_match(*pictureID, std::regex("[0-9A-F-]{36}/L0/001"))) << *pictureID;

  const auto video = write("clip.mp4", "video bytes");
  auto videoID = saver.addFile(video, PhotoMediaType::video);
  ASSERT_TRUE(videoID.ok());
  ASSERT_EQ(saver.videoFiles().size(), 1u);
  EXPECT_EQ(saver.videoFiles()[0].filename().string(), videoID->substr(0, 36) + ".mp4");
  EXPECT_TRUE(std::filesystem::exists(video)) << "the source file stays";
  EXPECT_EQ(saver.additionCount(), 2);

  EXPECT_FALSE(saver.addFile(write("bad.png", "not a picture"), PhotoMediaType::image).ok());
  EXPECT_FALSE(saver.addFile(folder / "missing.mp4", PhotoMediaType::video).ok());
  EXPECT_EQ(saver.additionCount(), 2);
}

TEST_F(PhotoMediaSaverTest, NothingIsAddedWithoutAccess) {
  PhotoLibrary library(folder / "PhotoLibrary");
  library.setPromptAnswer(PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::denied);
  PhotoMediaSaver saver(library);
  EXPECT_EQ(saver.requestAddAuthorization(), PhotoAuthorizationStatus::denied);
  auto result = saver.addFile(write("clip.mp4", "v"), PhotoMediaType::video);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code(), static_cast<int>(PhotoLibraryErrorCode::accessDenied));
  EXPECT_TRUE(saver.videoFiles().empty());
}

}  // namespace
}  // namespace zorb::photos
