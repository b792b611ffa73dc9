// The lightbox's share sheet: the options per item, what a tap logs, and the
// shares themselves with the video mixed on a real worker pool.
#include "app/imagegen/viewer/lumora_share_sheet_view_controller.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>

#include "platform/media/media_reader.h"
#include "platform/media/mp4_writer.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Writes a two-second clip: 20 frames at 10 a second, plus sound when soundRate is not 0. An
// ASSERT that fails here leaves this helper but not its caller, so SetUp would carry on with a
// missing or partial file and later checks would fail too.
void writeShareClip(const fs::path& path, int soundRate) {
  auto writer = media::Mp4Writer::create({.path = path, .width = 16, .height = 16, .frameRate = 10,
                                          .audioSampleRate = soundRate});
  ASSERT_TRUE(writer.ok());
  if (soundRate) {
    // Twice the rate, so 16000 gives 32000 samples, the same two seconds as the 20 frames.
    std::vector<float> sound(static_cast<std::size_t>(soundRate * 2));
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = 0.2f * std::sin(0.05f * float(i));
    ASSERT_TRUE((*writer)->writeAudio(sound).ok());
  }
  // One grey level is enough, as the tests look at which streams the shared file has and not at
  // its pixels. Rows are 16 * 4 = 64 bytes apart.
  std::vector<std::uint8_t> frame(16 * 16 * 4, 99);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE((*writer)->writeFrame(frame.data(), 16 * 4, i).ok());
  ASSERT_TRUE((*writer)->finish().ok());
}

// Runs a real loop and a pool of two workers, while loading, logging and presenting are replaced
// by lambdas that record into the fixture. A test makes a sheet, taps an option by its title, then
// reads logged_ and presented_.
class ShareSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    // Tests in one process reuse the name, which works because TearDown removes the folder.
    folder_ = fs::temp_directory_path() / ("share-sheet-test-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // The video has no sound of its own, so sound found in a shared file must have come from the
    // selected track. The track file holds frames as well, since the helper writes them at either
    // rate.
    writeShareClip(folder_ / "video.mp4", 0);
    writeShareClip(folder_ / "track.m4a", 16000);
    model_ = LumoraLightboxVideoViewModel::make(loop_, &log_);
    // The model's first deliveries (an empty track list) come before the test's values.
    loop_.async([this] { loop_.stop(); });
    loop_.run();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The loaders ignore the item they are given: the image is a blank 8 by 8 one and the video is
  // the clip in folder_. The item's URLs therefore matter for which options are shown and which
  // path a tap takes, not for what is loaded.
  ShareSheetServices services() {
    ShareSheetServices s;
    s.loadImage = [](LumoraImage) -> runtime::Task<std::optional<ui::Image>> {
      co_return ui::Image::fromPixels(ui::PixelBuffer(8, 8));
    };
    s.loadVideo = [this](LumoraImage) -> runtime::Task<std::optional<std::string>> {
      co_return "file://" + (folder_ / "video.mp4").string();
    };
    // Both conditions must hold, so the option appears in the tests only if the sheet asks about
    // exactly this scheme. The flag is read at each call, which lets a test change it between two
    // sheets.
    s.canOpenURL = [this](std::string_view url) { return vaneInstalled_ && url == "quillet://"; };
    // at() throws when a key is missing, so the event has to carry both "type" and
    // "videoGenerationMode" even when a value is empty. A missing mode is logged as the word null,
    // which tells it apart from an empty string.
    s.logEvent = [this](const std::string& name, const std::map<std::string, std::optional<std::string>>& p) {
      logged_.push_back(name + " " + p.at("type").value_or("") + " " + p.at("videoGenerationMode").value_or("null"));
    };
    // Stopping the loop here is what ends tapAndWait as soon as a sheet is presented, well before
    // its patience runs out.
    s.presentActivitySheet = [this](const ActivitySheetRequest& r) {
      presented_.push_back(r);
      loop_.stop();
    };
    s.webOrigin = "https://zorb.app";
    s.temporaryDirectory = folder_;
    s.workers = &pool_;
    return s;
  }
  // Each call builds a new controller over the same model_, so a track selected for one sheet is
  // still selected for the next sheet of that test.
  std::shared_ptr<LumoraShareSheetViewController> sheet(const LumoraImage& item) {
    auto controller = std::make_shared<LumoraShareSheetViewController>(services(), model_, item);
    app_.setRoot(controller);
    return controller;
  }
  std::vector<std::string> titles(const LumoraShareSheetViewController& c) {
    std::vector<std::string> out;
    for (const auto& b : c.buttons()) out.push_back(b->currentTitle());
    return out;
  }
  // Taps `title` and runs the loop until a sheet is presented or `patience` passes.
  void tapAndWait(LumoraShareSheetViewController& c, const std::string& title,
                  std::chrono::milliseconds patience = 10s) {
    // The handler is called directly, without a touch. A title that matches no button taps
    // nothing, and the wait below then lasts its full patience.
    for (const auto& b : c.buttons()) {
      if (b->currentTitle() == title) c.didTapButton(b.get());
    }
    // Bounds the wait when no sheet comes. A test that expects none spends the whole patience
    // here, which is why those calls pass one or two seconds instead of the default ten.
    auto guard = loop_.scheduleTimer(patience, false, [this] { loop_.stop(); });
    loop_.run();
  }
  static LumoraImage item(bool video, bool post) {
    LumoraImage i;
    i.imageURL = "https://assets.zorb.dev/u/1/pic.jpg";
    if (video) i.videoURL = "https://assets.zorb.dev/u/1/v.mp4";
    if (post) i.associatedPost = MediaPost{.id = "post-7"};
    return i;
  }

  // Members are destroyed in reverse order, so the loop must stay declared before the pool, the
  // app and the model, which are all built on it.
  runtime::MainLoop loop_;
  runtime::ThreadPool pool_{2, loop_};
  ui::TestApp app_{{.loop = &loop_}};
  fs::path folder_;
  std::ostringstream log_;
  std::shared_ptr<LumoraLightboxVideoViewModel> model_;
  bool vaneInstalled_ = false;
  std::vector<std::string> logged_;
  std::vector<ActivitySheetRequest> presented_;
};

// Whole lists are compared, so the order of the options counts as well as their presence. A local
// video alone is enough for "Share Video", while the link needs a post.
TEST_F(ShareSheetTest, OptionsFollowTheItemAndTheInstalledApp) {
  LumoraImage localOnly;
  localOnly.localVideoURL = "file:///tmp/v.mp4";
  const struct {
    const char* name;
    LumoraImage item;
    bool vane;
    std::vector<std::string> titles;
  } cases[] = {
      {"a picture", item(false, false), false, {"Share Image"}},
      {"a picture, Vane installed", item(false, false), true, {"Share Image", "Share on Vane"}},
      {"a video with a post", item(true, true), false, {"Share Image", "Share Video", "Share as Link"}},
      {"only a local video", localOnly, false, {"Share Image", "Share Video"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vaneInstalled_ = c.vane;
    EXPECT_EQ(titles(*sheet(c.item)), c.titles);
  }
}

// Follows one item through three shares: the mixed video, the video sent to Vane, and the link.
// presented_ grows by one at each step, so the indexes 0, 1 and 2 stand for these in turn.
TEST_F(ShareSheetTest, AVideoIsSharedMixedWithTheSelectedTrack) {
  auto item = ShareSheetTest::item(true, true);
  item.videoGenerationMode = "fun";
  auto controller = sheet(item);
  model_->selectedAudioURL.send(LocalAudio{"0", "file://" + (folder_ / "track.m4a").string()});
  tapAndWait(*controller, "Share Video");
  ASSERT_EQ(presented_.size(), 1u);
  EXPECT_FALSE(presented_[0].excludedActivityTypes);
  ASSERT_EQ(presented_[0].items.size(), 1u);
  const fs::path shared = presented_[0].items[0];
  // rfind from position 0 can match only at the start, which makes this a prefix check; the rest
  // of the name is left open.
  EXPECT_EQ(shared.filename().string().rfind("Zorb-Video-", 0), 0u);
  auto reader = media::MediaReader::open(shared);
  ASSERT_TRUE(reader.ok());
  EXPECT_TRUE((*reader)->info().hasVideo);
  EXPECT_TRUE((*reader)->info().hasAudio);  // the track, mixed in
  EXPECT_EQ(logged_, (std::vector<std::string>{"image_feed_image_shared Share Video fun"}));

  // To Vane: the greeting and the video, every activity but Quillet's left out.
  vaneInstalled_ = true;
  // A new sheet is made after the flag changes, so that its options are worked out with the app
  // installed.
  controller = sheet(item);
  tapAndWait(*controller, "Share on Vane");
  ASSERT_EQ(presented_.size(), 2u);
  ASSERT_EQ(presented_[1].items.size(), 2u);
  EXPECT_EQ(presented_[1].items[0], "Generated with Zorb!");
  ASSERT_TRUE(presented_[1].excludedActivityTypes);
  EXPECT_EQ(presented_[1].excludedActivityTypes->size(), 19u);

  // The loop is not run after this call, so the link has to be presented before shareLink returns.
  // The expected address is webOrigin, "/media/post/" and the id of the item's post.
  controller->shareLink();
  ASSERT_EQ(presented_.size(), 3u);
  EXPECT_EQ(presented_[2].items, (std::vector<std::string>{"https://zorb.app/media/post/post-7"}));
}

// The event must be logged even when nothing is shared in the end, and a failed video must not
// stop a later share of the picture.
TEST_F(ShareSheetTest, FailuresEndQuietlyAfterTheEventIsLogged) {
  // Only a local video: nothing to load, no fallback to the picture.
  LumoraImage localOnly = item(false, false);
  localOnly.localVideoURL = "file:///tmp/v.mp4";
  auto controller = sheet(localOnly);
  // The stub loader would hand back a clip for any item, so the empty presented_ below shows that
  // no loaded clip was shared for an item without videoURL.
  tapAndWait(*controller, "Share Video", 1s);
  EXPECT_TRUE(presented_.empty());
  EXPECT_EQ(logged_, (std::vector<std::string>{"image_feed_image_shared Share Video null"}));

  // A corrupt selected track fails the mix: no sheet.
  std::ofstream(folder_ / "broken.m4a") << "not sound";
  model_->selectedAudioURL.send(LocalAudio{"0", (folder_ / "broken.m4a").string()});
  controller = sheet(item(true, false));
  ::testing::internal::CaptureStderr();
  // Standard error is captured around the whole wait because the mix fails while the loop runs,
  // after the tap has returned.
  tapAndWait(*controller, "Share Video", 2s);
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(presented_.empty());
  EXPECT_NE(out.find("Error combining video and audios: "), std::string::npos);

  // The picture is shared as a PNG file.
  tapAndWait(*controller, "Share Image");
  ASSERT_EQ(presented_.size(), 1u);
  EXPECT_EQ(fs::path(presented_[0].items.at(0)).extension(), ".png");
}

}  // namespace
}  // namespace zorb::imagegen
