// Saving feed media into a real photo library folder.
#include "app/imagegen/feed/feed_photo_saving.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/foundation/uuid.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using photos::PhotoAccessLevel;
using photos::PhotoAuthorizationStatus;

ui::Image savedPicture() {
  ui::PixelBuffer pixels(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pixels.set(x, y, {200, 10, 10, 255});
  return ui::Image::fromPixels(std::move(pixels));
}

class FeedPhotoSavingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("feed-saving-" + foundation::Uuid::random().uuidString());
    library_ = std::make_unique<photos::PhotoLibrary>(root_ / "PhotoLibrary");
    saving_ = std::make_unique<FeedPhotoSaving>(
        loop_, FeedPhotoSaving::Services{
                   .pool = &pool_,
                   .library = library_.get(),
                   .record = [this](std::string name, auto properties) {
                     events_.push_back(name);
                     properties_ = properties;
                   },
                   .showErrorMessage = [this](const LumoraToastMessage& t) { toasts_.push_back(t); },
                   .presentAlert = [this](FeedPhotoSaving::Alert a) { alerts_.push_back(std::move(a)); },
                   .openSettings = [this] { ++settingsOpened_; },
                   .logError = [this](std::string_view l) { errors_.emplace_back(l); }});
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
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
  std::size_t libraryCount() { return library_->assets().size(); }

  runtime::MainLoop loop_;
  runtime::ThreadPool pool_{1, loop_};
  fs::path root_;
  std::unique_ptr<photos::PhotoLibrary> library_;
  std::unique_ptr<FeedPhotoSaving> saving_;
  std::vector<std::string> events_;
  std::map<std::string, std::optional<std::string>> properties_;
  std::vector<LumoraToastMessage> toasts_;
  std::vector<FeedPhotoSaving::Alert> alerts_;
  int settingsOpened_ = 0;
  std::vector<std::string> errors_;
};

TEST_F(FeedPhotoSavingTest, APictureIsSavedWhereverAccessIsOrMayBeGranted) {
  for (auto status : {PhotoAuthorizationStatus::notDetermined, PhotoAuthorizationStatus::authorized,
                      PhotoAuthorizationStatus::limited}) {
    SCOPED_TRACE(std::string(photos::toString(status)));
    library_->setAuthorizationStatus(PhotoAccessLevel::addOnly, status);
    library_->setAuthorizationStatus(PhotoAccessLevel::readWrite, PhotoAuthorizationStatus::authorized);
    toasts_.clear();
    const auto before = libraryCount();
    LumoraImage item;
    item.imageURL = "https://img/a.png";
    saving_->saveImageToPhotos(item, savedPicture());
    ASSERT_TRUE(runUntil([&] { return !toasts_.empty(); }));
    EXPECT_EQ(toasts_[0].kind, LumoraToastMessage::Kind::success);
    EXPECT_EQ(toasts_[0].message, "Image saved to Photos");
    EXPECT_FALSE(toasts_[0].moderatedPrompt);
    EXPECT_EQ(libraryCount(), before + 1);
  }
  EXPECT_EQ(events_.back(), "image_feed_image_saved");
  EXPECT_EQ(properties_["source"], "feed");
  ASSERT_TRUE(properties_.count("videoGenerationMode"));
  EXPECT_EQ(properties_["videoGenerationMode"], std::nullopt);  // null, not left out
  EXPECT_EQ(properties_["image_url"], "https://img/a.png");
}

TEST_F(FeedPhotoSavingTest, RefusedAccessShowsTheSettingsAlertAndSavesNothing) {
  for (auto status : {PhotoAuthorizationStatus::denied, PhotoAuthorizationStatus::restricted}) {
    library_->setAuthorizationStatus(PhotoAccessLevel::addOnly, status);
    alerts_.clear();
    saving_->saveImageToPhotos(LumoraImage{}, savedPicture());
    ASSERT_EQ(alerts_.size(), 1u);
    const auto& alert = alerts_[0];
    EXPECT_EQ(alert.title, "Save to Library");
    EXPECT_EQ(alert.message, "Zorb needs permission to save photos to your library");
    ASSERT_EQ(alert.buttons.size(), 2u);
    EXPECT_EQ(alert.buttons[0].title, "Settings");
    EXPECT_EQ(alert.buttons[1].title, "Cancel");
    EXPECT_TRUE(alert.buttons[1].isCancel);
    EXPECT_FALSE(alert.buttons[1].action);
    alert.buttons[0].action();
  }
  EXPECT_EQ(settingsOpened_, 2);
  EXPECT_TRUE(events_.empty());
  library_->setAuthorizationStatus(PhotoAccessLevel::readWrite, PhotoAuthorizationStatus::authorized);
  EXPECT_EQ(libraryCount(), 0u);
}

TEST_F(FeedPhotoSavingTest, AFailedSaveIsLoggedWithoutAToast) {
  library_->setAuthorizationStatus(PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::notDetermined);
  library_->setPromptAnswer(PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::denied);
  saving_->saveImageToPhotos(LumoraImage{}, savedPicture());
  ASSERT_TRUE(runUntil([&] { return errors_.size() == 2; }));
  EXPECT_TRUE(errors_[0].starts_with("Couldn't save image: "));  // the saver's own line
  EXPECT_TRUE(errors_[1].starts_with("Couldn't save image "));
  EXPECT_TRUE(toasts_.empty());
  EXPECT_EQ(events_, (std::vector<std::string>{"image_feed_image_saved"}));  // sent before the attempt
}

TEST_F(FeedPhotoSavingTest, SavingAVideoKeepsTheCallersFileAndLeavesNoCopy) {
  library_->setAuthorizationStatus(PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::authorized);
  const fs::path cached = root_ / "VideoCache" / "clip.mp4";
  fs::create_directories(cached.parent_path());
  std::ofstream(cached) << "frames";
  ImageSaver saver(pool_, *library_, {});
  std::optional<Result<void>> result;
  auto handle = runtime::spawn(loop_, [](ImageSaver* s, fs::path p, std::optional<Result<void>>* out) -> runtime::Task<void> {
    auto saving = s->saveVideo(std::move(p));
    out->emplace(co_await std::move(saving));
  }(&saver, cached, &result));
  ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(result->ok());
  EXPECT_TRUE(fs::exists(cached));
  const auto saved = ImageSaver::videoFolder(*library_);
  ASSERT_EQ(std::distance(fs::directory_iterator(saved), fs::directory_iterator()), 1);
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("zorb-video-")) << entry.path();
  }

  // A refused library and a missing file both fail without leaving a copy.
  library_->setAuthorizationStatus(PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::denied);
  result.reset();
  handle = runtime::spawn(loop_, [](ImageSaver* s, fs::path p, std::optional<Result<void>>* out) -> runtime::Task<void> {
    auto saving = s->saveVideo(std::move(p));
    out->emplace(co_await std::move(saving));
  }(&saver, root_ / "missing.mp4", &result));
  ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
  ASSERT_FALSE(result->ok());
  EXPECT_EQ(result->error().domain(), "PhotoLibraryError");
  EXPECT_EQ(result->error().message(), "Unknown error saving video");
}

}  // namespace
}  // namespace zorb::imagegen
