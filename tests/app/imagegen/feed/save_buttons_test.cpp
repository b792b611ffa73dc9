// The save and download buttons over a real photo library folder.
#include "app/imagegen/feed/save_buttons.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "platform/foundation/uuid.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using photos::PhotoAccessLevel;
using photos::PhotoAuthorizationStatus;
using State = ImageSaver::State;

// A tiny 2 by 2 picture with one opaque pixel set is enough to be saved as an asset.
ui::Image buttonPicture() {
  ui::PixelBuffer pixels(2, 2);
  pixels.set(0, 0, {9, 9, 9, 255});
  return ui::Image::fromPixels(std::move(pixels));
}

// A nullopt URL makes an image whose address is not known yet, which a download has to wait for.
models::GeneratedImage generated(std::string id, std::optional<std::string> url) {
  return models::GeneratedImage{.id = std::move(id), .url = std::move(url), .progress = 1, .moderated = false,
                                .index = std::nullopt};
}

// The buttons write to a real photo library in a temporary folder, while picture loading is
// scripted and alerts, errors and download records are collected. Saving takes real time, so tests
// tap a button and wait with runUntil for its state to change.
class SaveButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random name keeps test runs from sharing a library, so the asset counts start at zero.
    root_ = fs::temp_directory_path() / ("save-buttons-" + foundation::Uuid::random().uuidString());
    library_ = std::make_unique<photos::PhotoLibrary>(root_);
    // Both access levels start out authorized; a test about refusal takes one away.
    library_->setAuthorizationStatus(PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::authorized);
    library_->setAuthorizationStatus(PhotoAccessLevel::readWrite, PhotoAuthorizationStatus::authorized);
    services_ = SaveButtonServices{
        .library = library_.get(),
        .pool = &pool_,
        .presentAlert = [this](FeedPhotoSaving::Alert a) { alerts_.push_back(a.message); },
        .openSettings = {},
        .logError = [this](std::string_view l) { errors_.emplace_back(l); },
        .loadImage = [this](std::string url) { return load(std::move(url)); },
        .recordDownload = [this](auto properties) { downloads_.push_back(properties.has_value()); }};
  }
  void TearDown() override {
    std::error_code ec;
    // The error code overload reports a failed removal without throwing, so cleanup cannot fail a
    // test.
    fs::remove_all(root_, ec);
  }
  runtime::Task<Result<ui::Image>> load(std::string url) {
    // Recorded before the sleep, so URLs whose load then fails are included. Being a set, it shows
    // neither order nor repeats.
    requested_.insert(url);
    co_await runtime::sleep(10ms);
    if (url.find("broken") != std::string::npos) co_return Error("image", "not found");
    co_return buttonPicture();
  }
  // Polls every millisecond for up to five seconds and returns whether the condition finally held.
  template <class F>
  bool runUntil(F done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    auto timer = loop_.scheduleTimer(1ms, true, [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    return done();
  }
  std::size_t saved() { return library_->assets().size(); }

  runtime::MainLoop loop_;
  // The pool is constructed with the loop, so the loop has to be declared first.
  runtime::ThreadPool pool_{1, loop_};
  fs::path root_;
  std::unique_ptr<photos::PhotoLibrary> library_;
  SaveButtonServices services_;
  std::vector<std::string> alerts_, errors_;
  std::vector<bool> downloads_;
  std::set<std::string> requested_;
};

TEST_F(SaveButtonsTest, TheSaveButtonSavesOnceAndRefusalShowsTheAlert) {
  SaveImageButton button(loop_, services_, buttonPicture());
  button.tap();
  button.tap();  // while saving: nothing
  ASSERT_TRUE(runUntil([&] { return button.state() == State::done; }));
  EXPECT_EQ(saved(), 1u);
  // A finished button ignores further taps, so the count stays at one.
  button.tap();
  EXPECT_EQ(saved(), 1u);

  // Only add-only access is denied while read and write access stays authorized, so the refusal
  // shows which level the button asks for.
  library_->setAuthorizationStatus(PhotoAccessLevel::addOnly, PhotoAuthorizationStatus::denied);
  SaveImageButton refused(loop_, services_, buttonPicture());
  refused.tap();
  // The loop has not run since the tap, so the alert is presented within the tap itself and the
  // button is back to normal at once.
  EXPECT_EQ(alerts_, (std::vector<std::string>{"Zorb needs permissions to save photos to your library."}));
  EXPECT_EQ(refused.state(), State::normal);
}

// One of three loads fails: the other two are saved, one error is logged and the button still ends
// done.
TEST_F(SaveButtonsTest, ADownloadSavesWhatLoadsAndEndsDoneAnyway) {
  DownloadImageButton button(
      loop_, services_,
      {generated("a", "https://img/a.png"), generated("b", "https://img/broken.png"), generated("c", "https://img/c.png")},
      std::nullopt);
  button.tap();
  EXPECT_TRUE(button.isDisabled());
  ASSERT_TRUE(runUntil([&] { return button.state() == State::done; }));
  EXPECT_EQ(saved(), 2u);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_TRUE(errors_[0].starts_with("Couldn't download image for https://img/broken.png: "));
  EXPECT_EQ(downloads_, (std::vector<bool>{false}));  // logged without properties
}

TEST_F(SaveButtonsTest, ADownloadWaitsForMissingURLsUntilTheImagesChange) {
  DownloadImageButton button(loop_, services_, {generated("a", "https://img/a.png"), generated("b", std::nullopt)},
                             std::map<std::string, std::optional<std::string>>{{"source", "chat"}});
  button.tap();
  // Image b has no URL, so the download waits in the loading state instead of saving only a.
  EXPECT_EQ(button.state(), State::loading);
  button.imagesChanged({generated("a", "https://img/a.png"), generated("b", std::nullopt)});  // no change
  EXPECT_EQ(button.state(), State::loading);
  // Now that every image has a URL the download can go ahead; it stays loading because the loads
  // need the loop to run.
  button.imagesChanged({generated("a", "https://img/a.png"), generated("b", "https://img/b.png")});
  EXPECT_EQ(button.state(), State::loading);
  ASSERT_TRUE(runUntil([&] { return button.state() == State::done; }));
  EXPECT_EQ(requested_, (std::set<std::string>{"https://img/a.png", "https://img/b.png"}));
  EXPECT_EQ(saved(), 2u);

  // With no images there is nothing to wait for, and the button must still reach done.
  DownloadImageButton empty(loop_, services_, {}, std::nullopt);
  empty.tap();
  ASSERT_TRUE(runUntil([&] { return empty.state() == State::done; }));
}

}  // namespace
}  // namespace zorb::imagegen
