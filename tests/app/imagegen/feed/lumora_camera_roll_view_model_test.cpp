// The camera-roll model over a real photo library folder.
#include "app/imagegen/feed/lumora_camera_roll_view_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/foundation/uuid.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using photos::PhotoAccessLevel;
using photos::PhotoAuthorizationStatus;

class LumoraCameraRollViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("camera-roll-" + foundation::Uuid::random().uuidString());
    library_ = std::make_unique<photos::PhotoLibrary>(root_);
    library_->setAuthorizationStatus(PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::authorized);
    model_ = std::make_unique<LumoraCameraRollViewModel>(
        loop_, pool_, *library_,
        LumoraCameraRollViewModel::Services{
            .observeLibrary =
                [this](std::function<void()> changed) {
                  ++registrations_;
                  return libraryChanged_.sink([changed](std::monostate) { changed(); });
                },
            .record = [this](std::string name, auto properties) {
              events_.push_back(name + ":" + properties["status"].value_or("-"));
            }});
    subs_.push_back(model_->photos.sink([this](const auto& list) {
      if (list) published_.push_back(list->size());
    }));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Adds a picture made `minutesAgo` minutes ago; its identifier.
  std::string addPicture(int minutesAgo, std::uint8_t shade = 90, bool screenshot = false) {
    ui::PixelBuffer pixels(3, 2);
    pixels.set(0, 0, {shade, 1, 2, 255});
    auto png = ui::encodePng(pixels);
    auto asset = library_->addImageData(*png, {.isScreenshot = screenshot});
    fs::last_write_time(asset->file, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
    return asset->localIdentifier;
  }
  template <class F>
  bool runUntil(F done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    auto timer = loop_.scheduleTimer(1ms, true, [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    return done();
  }
  void settle() {
    const auto until = std::chrono::steady_clock::now() + 100ms;
    runUntil([&] { return std::chrono::steady_clock::now() >= until; });
  }
  std::vector<std::string> shownIDs() const {
    std::vector<std::string> ids;
    for (const auto& p : model_->photos.value().value_or(std::vector<PhotoAsset>{})) ids.push_back(p.id());
    return ids;
  }

  runtime::MainLoop loop_;
  runtime::ThreadPool pool_{1, loop_};
  fs::path root_;
  std::unique_ptr<photos::PhotoLibrary> library_;
  std::unique_ptr<LumoraCameraRollViewModel> model_;
  runtime::PassthroughSubject<std::monostate> libraryChanged_;
  int registrations_ = 0;
  std::vector<std::string> events_;
  std::vector<std::size_t> published_;
  std::vector<runtime::Cancellable> subs_;
};

TEST_F(LumoraCameraRollViewModelTest, WithoutAccessNothingIsFetched) {
  addPicture(1);
  for (auto status : {PhotoAuthorizationStatus::notDetermined, PhotoAuthorizationStatus::restricted,
                      PhotoAuthorizationStatus::denied}) {
    library_->setAuthorizationStatus(PhotoAccessLevel::readWrite, status);
    model_->refreshAuthorizationStatus();
    bool completed = false;
    model_->loadPhotos(21, [&] { completed = true; });
    settle();
    EXPECT_FALSE(completed);
  }
  EXPECT_EQ(events_, (std::vector<std::string>{"lumora_camera_roll_photos_fetch_failed:notDetermined",
                                               "lumora_camera_roll_photos_fetch_failed:restricted",
                                               "lumora_camera_roll_photos_fetch_failed:denied"}));
  EXPECT_FALSE(model_->photos.value());
  EXPECT_EQ(registrations_, 0);
}

TEST_F(LumoraCameraRollViewModelTest, TheNewestPhotosArePublishedUpToTheLimit) {
  const auto oldest = addPicture(30);
  const auto newest = addPicture(1);
  const auto middle = addPicture(10);
  // A newer screenshot and a photo outside the limited selection stay out.
  const auto screenshot = addPicture(0, 90, true);
  addPicture(2);
  library_->setAuthorizationStatus(PhotoAccessLevel::readWrite, PhotoAuthorizationStatus::limited);
  library_->setLimitedSelection({oldest, newest, middle, screenshot});
  model_->refreshAuthorizationStatus();
  bool completed = false;
  model_->loadPhotos(21, [&] { completed = true; });
  ASSERT_TRUE(runUntil([&] { return completed; }));
  EXPECT_EQ(shownIDs(), (std::vector<std::string>{newest, middle, oldest}));

  completed = false;
  model_->loadPhotos(2, [&] { completed = true; });
  ASSERT_TRUE(runUntil([&] { return completed; }));
  EXPECT_EQ(shownIDs(), (std::vector<std::string>{newest, middle}));
}

TEST_F(LumoraCameraRollViewModelTest, AnEmptyLibraryPublishesAnEmptyList) {
  library_->setAuthorizationStatus(PhotoAccessLevel::readWrite, PhotoAuthorizationStatus::authorized);
  model_->refreshAuthorizationStatus();
  bool completed = false;
  model_->loadPhotos(21, [&] { completed = true; });
  ASSERT_TRUE(runUntil([&] { return completed; }));
  ASSERT_TRUE(model_->photos.value());
  EXPECT_TRUE(model_->photos.value()->empty());
  EXPECT_EQ(events_, (std::vector<std::string>{"lumora_camera_roll_photos_fetch_empty:authorized"}));
}

TEST_F(LumoraCameraRollViewModelTest, LibraryChangesAreObservedOnceAndReloadOnTheMainLoop) {
  library_->setAuthorizationStatus(PhotoAccessLevel::readWrite, PhotoAuthorizationStatus::authorized);
  for (int i = 0; i < 3; ++i) model_->refreshAuthorizationStatus();
  EXPECT_EQ(registrations_, 1);
  addPicture(1);
  std::thread([this] { libraryChanged_.send(std::monostate{}); }).join();
  ASSERT_TRUE(runUntil([&] { return !published_.empty(); }));
  settle();
  EXPECT_EQ(published_, (std::vector<std::size_t>{1}));  // one reload per change
}

TEST_F(LumoraCameraRollViewModelTest, AnAuthorizationAnswerIsReportedThenApplied) {
  std::vector<std::string> order;
  subs_.push_back(model_->gateContinueResult.sink([&](const std::string& s) { order.push_back("result " + s); }));
  subs_.push_back(model_->authorizationStatus.sink([&](PhotoAuthorizationStatus s) {
    order.push_back("status " + std::string(photos::toString(s)));
  }));
  model_->handleAuthorizationResult(PhotoAuthorizationStatus::limited);
  EXPECT_EQ(order, (std::vector<std::string>{"status notDetermined", "result limited", "status limited"}));
  EXPECT_TRUE(model_->isObservingLibrary());
  model_->handleAuthorizationResult(PhotoAuthorizationStatus::denied);
  EXPECT_EQ(registrations_, 1);
}

TEST_F(LumoraCameraRollViewModelTest, AFullSizePictureLoadsOrIsMissing) {
  library_->setAuthorizationStatus(PhotoAccessLevel::readWrite, PhotoAuthorizationStatus::authorized);
  const auto id = addPicture(1);
  auto asset = library_->asset(id);
  std::optional<std::optional<ui::Image>> loaded;
  model_->requestFullSizeImage(PhotoAsset{*asset}, [&](std::optional<ui::Image> image) { loaded = image; });
  ASSERT_TRUE(runUntil([&] { return loaded.has_value(); }));
  ASSERT_TRUE(*loaded);
  EXPECT_EQ((*loaded)->size().width, 3);

  auto gone = *asset;
  gone.localIdentifier = "00000000-0000-0000-0000-000000000000/L0/001";
  loaded.reset();
  model_->requestFullSizeImage(PhotoAsset{gone}, [&](std::optional<ui::Image> image) { loaded = image; });
  ASSERT_TRUE(runUntil([&] { return loaded.has_value(); }));
  EXPECT_FALSE(*loaded);

  // Thumbnails fill the asked size.
  loaded.reset();
  model_->requestThumbnail(PhotoAsset{*asset}, 4, 4, [&](std::optional<ui::Image> image) { loaded = image; });
  ASSERT_TRUE(runUntil([&] { return loaded.has_value(); }));
  ASSERT_TRUE(*loaded);
  EXPECT_EQ((*loaded)->size().width, 4);
  EXPECT_EQ((*loaded)->size().height, 4);
}

TEST_F(LumoraCameraRollViewModelTest, WithoutAnObserverOfItsOwnTheModelHearsTheLibraryItself) {
  LumoraCameraRollViewModel model(loop_, pool_, *library_, {});
  std::vector<std::size_t> published;
  auto sub = model.photos.sink([&](const auto& list) {
    if (list) published.push_back(list->size());
  });
  library_->setAuthorizationStatus(PhotoAccessLevel::readWrite, PhotoAuthorizationStatus::authorized);
  model.refreshAuthorizationStatus();
  ASSERT_TRUE(model.isObservingLibrary());
  // Added on another thread: the strip reloads on the main loop.
  std::thread([this] { addPicture(1); }).join();
  ASSERT_TRUE(runUntil([&] { return !published.empty(); }));
  EXPECT_EQ(published.back(), 1u);
  library_->rescan();
  ASSERT_TRUE(runUntil([&] { return published.size() == 2; }));
}

}  // namespace
}  // namespace zorb::imagegen
