// Saving from the lightbox into a real photo library folder: the permission
// alert, the save button's states, the cached file left in place, and the
// saved-post lookup.
#include "app/imagegen/viewer/lightbox_photo_saving.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "app/imagegen/feed/image_saver.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/timeline.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;
using Status = photos::PhotoAuthorizationStatus;

class PhotoSavingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("photo-saving-test-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    library_ = std::make_unique<photos::PhotoLibrary>(folder_ / "library");
    std::ofstream(folder_ / "cached.mp4", std::ios::binary) << "a video's bytes";
    button_ = std::make_shared<LoadableCircleIconButton>("zorb-save", true, 40, timeline_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  LightboxPhotoSaving saving() {
    return LightboxPhotoSaving({.library = library_.get(),
                                .pool = &pool_,
                                .presentAlert = [this](std::shared_ptr<ui::AlertController> a) { alerts_.push_back(a); },
                                .openSettings = [this] { ++settingsOpened_; },
                                .logEvent = [this](const std::string& e, const ImageAnalyticsProperties& p) {
                                  events_.push_back(e + " " + p.at("source").value_or(""));
                                },
                                .logError = [this](const std::string& line) { errors_.push_back(line); }});
  }
  void run(runtime::Task<void> task) {
    auto body = [this](runtime::Task<void> t) -> runtime::Task<void> {
      co_await std::move(t);
      loop_.stop();
    };
    auto handle = runtime::spawn(loop_, body(std::move(task)));
    loop_.run();
  }
  std::string buttonState() const {
    return std::string(button_->activityIndicator()->isHidden() ? "" : "spinner") +
           (button_->checkmarkImageView()->isHidden() ? "" : "check") + (button_->iconImageView()->isHidden() ? "" : "icon");
  }
  static LumoraImage item(std::optional<std::string> url) {
    LumoraImage i;
    i.imageURL = std::move(url);
    return i;
  }

  fs::path folder_;
  runtime::MainLoop loop_;
  runtime::ThreadPool pool_{2, loop_};
  ui::ManualTimeline timeline_;
  std::unique_ptr<photos::PhotoLibrary> library_;
  std::shared_ptr<LoadableCircleIconButton> button_;
  std::vector<std::shared_ptr<ui::AlertController>> alerts_;
  std::vector<std::string> events_, errors_;
  int settingsOpened_ = 0;
};

TEST_F(PhotoSavingTest, PermissionByStatus) {
  const struct {
    Status status;
    bool allowed;
  } cases[] = {{Status::notDetermined, true}, {Status::authorized, true}, {Status::limited, true},
               {Status::restricted, false}, {Status::denied, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(photos::toString(c.status)));
    alerts_.clear();
    library_->setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, c.status);
    button_->setLoading(true);
    EXPECT_EQ(saving().checkPhotoLibraryPermission(button_.get()), c.allowed);
    ASSERT_EQ(alerts_.size(), c.allowed ? 0u : 1u);
    if (!c.allowed) {
      EXPECT_EQ(alerts_[0]->title, "Save to Library");
      ASSERT_EQ(alerts_[0]->actions().size(), 2u);
      EXPECT_EQ(alerts_[0]->actions()[0].title, "Settings");
      alerts_[0]->actions()[0].handler();
      EXPECT_EQ(buttonState(), "icon");
    }
  }
  EXPECT_EQ(settingsOpened_, 2);
}

TEST_F(PhotoSavingTest, AVideoIsSavedFromACopyAndTheButtonEndsDone) {
  library_->setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, Status::authorized);
  run(saving().saveVideoToPhotos(folder_ / "cached.mp4", item("https://a/p.png"), button_));
  EXPECT_EQ(buttonState(), "check");
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(events_, (std::vector<std::string>{"image_feed_image_saved lightbox"}));
  EXPECT_TRUE(fs::exists(folder_ / "cached.mp4")) << "the cached video stays usable";
  std::size_t saved = 0;
  for (const auto& entry : fs::directory_iterator(ImageSaver::videoFolder(*library_))) saved += entry.is_regular_file();
  EXPECT_EQ(saved, 1u);

  // A file that is gone: the line is logged and the button is idle again.
  run(saving().saveVideoToPhotos(folder_ / "missing.mp4", item("https://a/p.png"), button_));
  EXPECT_EQ(buttonState(), "icon");
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].rfind("Couldn't save image ", 0), 0u);

  // Denied: the alert, no save, no event.
  library_->setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, Status::denied);
  run(saving().saveVideoToPhotos(folder_ / "cached.mp4", item("https://a/p.png"), button_));
  EXPECT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(buttonState(), "icon");
  EXPECT_EQ(events_.size(), 2u);
}

TEST_F(PhotoSavingTest, SavedPostsMatchByImageURLOnly) {
  const std::vector<LumoraPost> posts{{item(std::nullopt), std::nullopt}, {item(std::nullopt), std::nullopt},
                                      {item("https://a/2.png"), std::nullopt}};
  EXPECT_FALSE(LightboxPhotoSaving::isImageSaved(item(std::nullopt), posts));
  EXPECT_TRUE(LightboxPhotoSaving::isImageSaved(item("https://a/2.png"), posts));
  EXPECT_FALSE(LightboxPhotoSaving::isImageSaved(item("https://a/3.png"), posts));
  EXPECT_FALSE(LightboxPhotoSaving::isImageSaved(item("https://a/2.png"), {}));
}

}  // namespace
}  // namespace zorb::imagegen
