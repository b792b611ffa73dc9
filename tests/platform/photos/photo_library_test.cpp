/*
 * Exercises PhotoLibrary on real folders: saving pictures, the separate permissions to add and to
 * read, and what each lets a caller see. Pictures are encoded in memory, added, and then looked up
 * by the identifier that adding returned. Permissions and the limited selection live in the folder
 * as well, so several tests open a second library on it to check what lasts. The remaining tests
 * cover refused data, concurrent saves, ordering, change observers, scaled pictures and the choice
 * of folder.
 */
#include "platform/photos/photo_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/ui/core/image_codec.h"

namespace zorb::photos {
namespace {

namespace fs = std::filesystem;
using Level = PhotoAccessLevel;
using Status = PhotoAuthorizationStatus;

// Equal sizes give equal pictures, so a test can tell pictures apart by size and rebuild the
// expected bytes later.
std::vector<std::uint8_t> pngOf(int width, int height) {
  ui::PixelBuffer pixels(width, height);
  pixels.set(0, 0, {200, 10, 10, 255});
  return ui::encodePng(pixels).value();
}

class PhotoLibraryTest : public ::testing::Test {
 protected:
  // Each test gets a folder named after itself, cleared of anything an interrupted run left. It is
  // not created again, so a library normally starts with no folder at all.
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
    // No answer was set for the prompt, so this also shows that an unset answer grants access.
    EXPECT_EQ(library.promptCount(), 1);
    EXPECT_EQ(library.authorizationStatus(Level::addOnly), Status::authorized);
    // Adding never grants reading.
    EXPECT_EQ(library.authorizationStatus(Level::readWrite), Status::notDetermined);
    // Without read access the list is empty rather than an error, even though a picture has just
    // been stored.
    EXPECT_TRUE(library.assets().empty());
    ASSERT_TRUE(library.addImageData(pngOf(1, 1)));
    // The second save relies on the remembered answer, so the count stays at 1.
    EXPECT_EQ(library.promptCount(), 1);
  }
  PhotoLibrary reopened(folder_);
  EXPECT_EQ(reopened.authorizationStatus(Level::addOnly), Status::authorized);
  // Once reading is allowed, both pictures saved earlier appear, which shows they were stored and
  // merely hidden.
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
  // Only an undetermined status prompts, and a limited answer is enough to save. Denied or
  // restricted is final: the prompt would say yes but is not shown. In the last two rows,
  // read-write access allows adding although add-only is denied, and add-only access suffices
  // although read-write is denied.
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
    // Statuses persist in the folder, so each case needs its own or it would inherit the previous
    // answers. The trace above has already recorded the index before it is raised here.
    PhotoLibrary library(folder_ / std::to_string(index++));
    // Undetermined is how a fresh library starts, so only the other statuses are set.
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
  // No file name or type was passed in, so the type has to come from the bytes themselves.
  EXPECT_EQ(first.uniformType, "public.png");
  EXPECT_EQ(second.uniformType, "public.jpeg");
  EXPECT_EQ(second.pixelWidth, 5);
  EXPECT_EQ(second.pixelHeight, 6);

  // Add-only access does not allow reading back even a picture the app has just added. The error
  // is accessDenied, not notFound.
  auto denied = library.imageData(first.localIdentifier);
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error().code(), static_cast<int>(PhotoLibraryErrorCode::accessDenied));

  EXPECT_EQ(library.requestAuthorization(Level::readWrite), Status::authorized);
  // The stored bytes come back exactly as given; encoding a JPEG again would be likely to change
  // them.
  EXPECT_EQ(library.imageData(second.localIdentifier).value(), jpeg);
  EXPECT_EQ(library.asset(first.localIdentifier).value(), first);

  // Identifiers that are paths, other files' names or malformed never reach a file.
  fs::create_directories(folder_ / "elsewhere");
  std::ofstream(folder_ / "elsewhere" / "secret.png") << "x";
  // The last few are near misses: the picture's real file name, and a valid identifier with one
  // character too many. Only a whole identifier may match. Read access is granted by now, so the
  // expected error is notFound.
  for (const std::string& bad : std::vector<std::string>{"", "../elsewhere/secret.png", "elsewhere/secret.png", "authorization",
                          first.file.filename().string(), first.localIdentifier + "x", "/etc/passwd"}) {
    SCOPED_TRACE(bad);
    auto found = library.imageData(bad);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().code(), static_cast<int>(PhotoLibraryErrorCode::notFound));
  }
  // The extra folder and the file in it are not taken for pictures.
  EXPECT_EQ(library.assets().size(), 2u);
}

TEST_F(PhotoLibraryTest, RefusesBytesThatAreNotAPictureAndStoresNothing) {
  PhotoLibrary library(folder_);
  library.setAuthorizationStatus(Level::addOnly, Status::authorized);
  // Reading is allowed so that the empty list at the end proves nothing was stored, not that it
  // was hidden.
  library.setAuthorizationStatus(Level::readWrite, Status::authorized);
  auto png = pngOf(8, 8);
  // A PNG's signature and header chunk take 33 bytes. Cut at 30, the data still has the signature,
  // width and height and breaks off in the header's checksum, so recognising the format is not
  // enough to accept it.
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
  // The first line has a value that is no status and the second has no value at all. Neither may
  // be read as a grant, so the library has to ask again.
  std::ofstream(folder_ / "authorization") << "addOnly=yes please\nreadWrite\n\0garbage";
  PhotoLibrary library(folder_);
  EXPECT_EQ(library.authorizationStatus(Level::addOnly), Status::notDetermined);
  EXPECT_EQ(library.authorizationStatus(Level::readWrite), Status::notDetermined);
}

TEST_F(PhotoLibraryTest, SavesFromSeveralThreadsAtOnceKeepEveryPicture) {
  PhotoLibrary library(folder_);
  // Setting read-write access first means no thread has to prompt, and it lets the final count see
  // the pictures.
  library.setAuthorizationStatus(Level::readWrite, Status::authorized);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&library, i] {
      // The 4 threads times 5 sizes give 20 different pictures, so a lost save or a clash of
      // identifiers shows in the count.
      for (int j = 0; j < 5; ++j) EXPECT_TRUE(library.addImageData(pngOf(i + 1, j + 1)));
    });
  }
  // All threads must have finished before the pictures are counted.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(library.assets().size(), 20u);
}

TEST_F(PhotoLibraryTest, NewestFetchesLeaveScreenshotsOutAndLimitedAccessSeesTheSelectionOnly) {
  PhotoLibrary library(folder_);
  library.setAuthorizationStatus(Level::readWrite, Status::authorized);
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) {
    // Only the third picture, ids[2], is marked as a screenshot.
    auto added = library.addImageData(pngOf(4 + i, 4), {.isScreenshot = i == 2});
    ASSERT_TRUE(added.ok());
    ids.push_back(added->localIdentifier);
    // Dates come from the files: make each one newer than the last.
    fs::last_write_time(added->file, fs::file_time_type::clock::now() + std::chrono::seconds(i));
  }
  auto names = [](const std::vector<PhotoAsset>& assets) {
    std::vector<std::string> out;
    for (const auto& a : assets) out.push_back(a.localIdentifier);
    return out;
  };
  EXPECT_EQ(names(library.fetchNewest(10)), (std::vector<std::string>{ids[3], ids[1], ids[0]}));
  // The limit applies after screenshots are left out: two are asked for and two come back, ids[1]
  // taking the place of ids[2].
  EXPECT_EQ(names(library.fetchNewest(2)), (std::vector<std::string>{ids[3], ids[1]}));
  // Passing true lets screenshots in, so the two newest are ids[3] and ids[2].
  EXPECT_EQ(names(library.fetchNewest(2, true)), (std::vector<std::string>{ids[3], ids[2]}));
  // assets() runs from oldest to newest, the reverse of fetchNewest, so index 2 is the third
  // picture added.
  EXPECT_TRUE(library.assets()[2].isScreenshot);

  // Limited: only the picked items (unknown ones dropped), plus what the
  // app adds meanwhile; kept over a restart.
  library.setAuthorizationStatus(Level::readWrite, Status::limited);
  library.setLimitedSelection({ids[1], "F00D0000-0000-0000-0000-000000000000/L0/001", "bad\nline"});
  EXPECT_EQ(names(library.assets()), std::vector<std::string>{ids[1]});
  // A picture outside the selection cannot be looked up, although it is still in the library.
  EXPECT_FALSE(library.asset(ids[0]).ok());
  auto mine = library.addImageData(pngOf(3, 3));
  ASSERT_TRUE(mine.ok());
  PhotoLibrary again(folder_);
  // The second library reads the selection from the folder: the pick comes first, then the app's
  // own addition, and the two rejected entries are gone.
  EXPECT_EQ(again.limitedSelection(), (std::vector<std::string>{ids[1], mine->localIdentifier}));
  EXPECT_EQ(again.assets().size(), 2u);
}

// Pictures added one right after another, within one tick of the file
// system's clock, keep the order they came in; the system's picker offers
// them all, and hands a picked one's bytes over, without the app's read
// access.
TEST_F(PhotoLibraryTest, PicturesAddedInQuickSuccessionKeepTheirOrderAndThePickerSeesThemWithoutAccess) {
  PhotoLibrary library(folder_);
  library.setAuthorizationStatus(Level::addOnly, Status::authorized);
  std::vector<std::string> ids;
  for (int i = 0; i < 8; ++i) {
    // The widths run from 2 to 9, so each picture can be recognised by its size.
    auto added = library.addImageData(pngOf(2 + i, 2));
    ASSERT_TRUE(added.ok());
    ids.push_back(added->localIdentifier);
  }
  // Add-only access leaves both the list and the bytes closed to the app, which makes the picker's
  // results below its only way to them.
  EXPECT_TRUE(library.assets().empty());
  EXPECT_FALSE(library.imageData(ids[0]).ok());
  std::vector<std::string> offered;
  for (const auto& a : library.pickerAssets()) offered.push_back(a.localIdentifier);
  // The file times are left as they fall here, so the order has to hold even where they are equal.
  EXPECT_EQ(offered, ids);
  auto bytes = library.pickedImageData(ids[3]);
  ASSERT_TRUE(bytes.ok());
  // ids[3] was added with i = 3, so its width is 2 + 3 = 5.
  EXPECT_EQ(*bytes, pngOf(5, 2));
  EXPECT_FALSE(library.pickedImageData("F00D0000-0000-0000-0000-000000000000/L0/001").ok());

  library.setAuthorizationStatus(Level::readWrite, Status::authorized);
  std::vector<std::string> read;
  for (const auto& a : library.assets()) read.push_back(a.localIdentifier);
  // The app's own list, once allowed, has the same order as the picker's.
  EXPECT_EQ(read, ids);
}

TEST_F(PhotoLibraryTest, ObserversHearAdditionsAndRescansUntilTheirHandleGoes) {
  // The library is held by pointer so that it can be destroyed before one of its handles.
  auto library = std::make_unique<PhotoLibrary>(folder_);
  std::vector<PhotoLibraryChange> changes;
  auto handle = library->observe([&](const PhotoLibraryChange& change) { changes.push_back(change); });
  auto added = library->addImageData(pngOf(2, 2));
  ASSERT_TRUE(added.ok());
  library->rescan();
  // Both changes have arrived by the time the calls return; no loop has to run first.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].added, std::vector<std::string>{added->localIdentifier});
  EXPECT_FALSE(changes[0].rescanned);
  EXPECT_TRUE(changes[1].rescanned);
  // A refused picture changes nothing.
  EXPECT_FALSE(library->addImageData(std::vector<std::uint8_t>{1, 2, 3}).ok());
  handle.cancel();
  library->rescan();
  // The count is still 2, which covers both the refused picture and the rescan after the handle
  // was cancelled.
  EXPECT_EQ(changes.size(), 2u);
  // A handle may outlive its library.
  auto late = library->observe([](const PhotoLibraryChange&) {});
  library.reset();
  // Cancelling after the library has gone must do nothing harmful.
  late.cancel();
}

TEST_F(PhotoLibraryTest, ThumbnailsFillTheirSizeAroundTheCentreAndFullPicturesKeepTheirs) {
  PhotoLibrary library(folder_);
  library.setAuthorizationStatus(Level::readWrite, Status::authorized);
  // 8 by 4: red left half, blue right half, with a green middle column pair.
  ui::PixelBuffer pixels(8, 4);
  // Columns 0 to 2 become red, 3 and 4 green, and 5 to 7 blue.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      pixels.set(x, y, x < 3 ? ui::PixelBuffer::Pixel{255, 0, 0, 255}
                             : x < 5 ? ui::PixelBuffer::Pixel{0, 255, 0, 255} : ui::PixelBuffer::Pixel{0, 0, 255, 255});
    }
  }
  auto added = library.addImageData(ui::encodePng(pixels).value());
  ASSERT_TRUE(added.ok());
  auto full = library.fullSizePicture(added->localIdentifier);
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full->width, 8);
  EXPECT_EQ(full->height, 4);
  // A square of 2: the middle 4 by 4 (columns 2 to 5) scaled by a half.
  auto square = library.thumbnail(added->localIdentifier, 2, 2);
  ASSERT_TRUE(square.ok());
  ASSERT_EQ(square->width, 2);
  // The left output pixel averages columns 2 (red) and 3 (green): 255 / 2 = 127.5, cut to 127 in
  // both channels. The right one averages columns 4 (green) and 5 (blue) in the same way.
  EXPECT_EQ(square->at(0, 0), (ui::PixelBuffer::Pixel{127, 127, 0, 255}));
  EXPECT_EQ(square->at(1, 1), (ui::PixelBuffer::Pixel{0, 127, 127, 255}));
  // A side of zero is an error, not an empty picture.
  EXPECT_FALSE(library.thumbnail(added->localIdentifier, 0, 10).ok());
  EXPECT_FALSE(library.thumbnail("nobody/L0/001", 2, 2).ok());
}

// The variable belongs to the whole process, so the test clears it before the first check, in case
// the caller's environment sets it, and again at the end for the tests that follow.
TEST(PhotoLibraryFolder, TheEnvironmentPointsTheLibraryElsewhere) {
  ::unsetenv("ZORB_PHOTO_LIBRARY");
  EXPECT_EQ(PhotoLibrary::defaultFolder("/home/app"), fs::path("/home/app/PhotoLibrary"));
  ::setenv("ZORB_PHOTO_LIBRARY", "/tmp/photos-here", 1);
  // The variable's value is used as the entire path: the home folder is ignored and no
  // PhotoLibrary part is appended.
  EXPECT_EQ(PhotoLibrary::defaultFolder("/home/app"), fs::path("/tmp/photos-here"));
  ::unsetenv("ZORB_PHOTO_LIBRARY");
}

}  // namespace
}  // namespace zorb::photos
