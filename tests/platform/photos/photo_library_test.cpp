#include "platform/photos/photo_library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/ui/core/image_codec.h"

namespace zorb::photos {
namespace {

namespace fs = std::filesystem;
using Level = PhotoAccessLevel;
using Status = PhotoAuthorizationStatus;

std::vector<std::uint8_t> pngOf(int width, int height) {
  ui::PixelBuffer pixels(width, height);
  pixels.set(0, 0, {200, 10, 10, 255});
  return ui::encodePng(pixels).value();
}

class PhotoLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) /
              ("photo-library-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(PhotoLibraryTest, SavingAsksForAddOnlyAccessOnceAndKeepsTheAnswerOverRestarts) {
  {
    PhotoLibrary library(folder_);
    EXPECT_EQ(library.authorizationStatus(Level::addOnly), Status::notDetermined);
    auto saved = library.addImageData(pngOf(3, 2));
    ASSERT_TRUE(saved) << saved.error().describe();
    EXPECT_EQ(library.promptCount(), 1);
    EXPECT_EQ(library.authorizationStatus(Level::addOnly), Status::authorized);
    // Adding never grants reading.
    EXPECT_EQ(library.authorizationStatus(Level::readWrite), Status::notDetermined);
    EXPECT_TRUE(library.assets().empty());
    ASSERT_TRUE(library.addImageData(pngOf(1, 1)));
    EXPECT_EQ(library.promptCount(), 1);
  }
  PhotoLibrary reopened(folder_);
  EXPECT_EQ(reopened.authorizationStatus(Level::addOnly), Status::authorized);
  reopened.setAuthorizationStatus(Level::readWrite, Status::authorized);
  EXPECT_EQ(reopened.assets().size(), 2u);
}

TEST_F(PhotoLibraryTest, StatusAndPromptAnswerDecideWhetherAPictureIsSaved) {
  struct Case {
    Status addOnly;
    Status readWrite;
    Status promptAnswer;
    bool saved;
    int prompts;
  };
  const Case cases[] = {
      {Status::notDetermined, Status::notDetermined, Status::authorized, true, 1},
      {Status::notDetermined, Status::notDetermined, Status::limited, true, 1},
      {Status::notDetermined, Status::notDetermined, Status::denied, false, 1},
      {Status::denied, Status::notDetermined, Status::authorized, false, 0},
      {Status::restricted, Status::notDetermined, Status::authorized, false, 0},
      {Status::denied, Status::authorized, Status::authorized, true, 0},
      {Status::authorized, Status::denied, Status::denied, true, 0},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(index);
    PhotoLibrary library(folder_ / std::to_string(index++));
    if (c.addOnly != Status::notDetermined) library.setAuthorizationStatus(Level::addOnly, c.addOnly);
    if (c.readWrite != Status::notDetermined) library.setAuthorizationStatus(Level::readWrite, c.readWrite);
    library.setPromptAnswer(Level::addOnly, c.promptAnswer);
    auto saved = library.addImageData(pngOf(2, 2));
    EXPECT_EQ(saved.ok(), c.saved);
    if (!saved) {
      EXPECT_EQ(saved.error().code(), static_cast<int>(PhotoLibraryErrorCode::accessDenied));
    }
    EXPECT_EQ(library.promptCount(), c.prompts);
  }
}

TEST_F(PhotoLibraryTest, ReadingNeedsReadWriteAccessAndFindsItemsByIdentifierOnly) {
  PhotoLibrary library(folder_);
  library.setAuthorizationStatus(Level::addOnly, Status::authorized);
  auto first = library.addImageData(pngOf(4, 3)).value();
  auto jpeg = ui::encodeJpeg(ui::PixelBuffer(5, 6), 0.8).value();
  auto second = library.addImageData(jpeg).value();
  EXPECT_NE(first.localIdentifier, second.localIdentifier);
  EXPECT_TRUE(first.localIdentifier.ends_with("/L0/001"));
  EXPECT_EQ(first.uniformType, "public.png");
  EXPECT_EQ(second.uniformType, "public.jpeg");
  EXPECT_EQ(second.pixelWidth, 5);
  EXPECT_EQ(second.pixelHeight, 6);

  auto denied = library.imageData(first.localIdentifier);
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error().code(), static_cast<int>(PhotoLibraryErrorCode::accessDenied));

  EXPECT_EQ(library.requestAuthorization(Level::readWrite), Status::authorized);
  EXPECT_EQ(library.imageData(second.localIdentifier).value(), jpeg);
  EXPECT_EQ(library.asset(first.localIdentifier).value(), first);

  // Identifiers that are paths, other files' names or malformed never reach a file.
  fs::create_directories(folder_ / "elsewhere");
  std::ofstream(folder_ / "elsewhere" / "secret.png") << "x";
  for (const std::string& bad : std::vector<std::string>{"", "../elsewhere/secret.png", "elsewhere/secret.png", "authorization",
                          first.file.filename().string(), first.localIdentifier + "x", "/etc/passwd"}) {
    SCOPED_TRACE(bad);
    auto found = library.imageData(bad);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().code(), static_cast<int>(PhotoLibraryErrorCode::notFound));
  }
  EXPECT_EQ(library.assets().size(), 2u);
}

TEST_F(PhotoLibraryTest, RefusesBytesThatAreNotAPictureAndStoresNothing) {
  PhotoLibrary library(folder_);
  library.setAuthorizationStatus(Level::addOnly, Status::authorized);
  library.setAuthorizationStatus(Level::readWrite, Status::authorized);
  auto png = pngOf(8, 8);
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},
      {'G', 'I', 'F', '8', '9', 'a'},
      std::vector<std::uint8_t>(png.begin(), png.begin() + 30),  // a cut PNG
  };
  for (const auto& bytes : bad) {
    auto saved = library.addImageData(bytes);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code(), static_cast<int>(PhotoLibraryErrorCode::unsupportedData));
  }
  EXPECT_TRUE(library.assets().empty());
}

TEST_F(PhotoLibraryTest, AStatusFileThatDoesNotReadLeavesAccessUndetermined) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "authorization") << "addOnly=yes please\nreadWrite\n\0garbage";
  PhotoLibrary library(folder_);
  EXPECT_EQ(library.authorizationStatus(Level::addOnly), Status::notDetermined);
  EXPECT_EQ(library.authorizationStatus(Level::readWrite), Status::notDetermined);
}

TEST_F(PhotoLibraryTest, SavesFromSeveralThreadsAtOnceKeepEveryPicture) {
  PhotoLibrary library(folder_);
  library.setAuthorizationStatus(Level::readWrite, Status::authorized);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&library, i] {
      for (int j = 0; j < 5; ++j) EXPECT_TRUE(library.addImageData(pngOf(i + 1, j + 1)));
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(library.assets().size(), 20u);
}

}  // namespace
}  // namespace zorb::photos
