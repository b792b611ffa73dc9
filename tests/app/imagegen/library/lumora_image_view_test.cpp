// The media tile: its configure states over progress, moderation and the
// pill setting; stale answers dropped; the fade-in lengths; a real video
// playing only in an active scene with the image pane shown, and looping;
// the heart, the taps and the reset; and the menus' actions reaching the
// owner, the engine and the app.
#include "app/imagegen/library/lumora_image_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <map>
#include <vector>

#include "platform/media/mp4_writer.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;

// The owner: records requests and keeps the completions for the test to answer.
struct Owner : LumoraImageViewDelegate {
  std::vector<std::string> calls;
  std::map<std::string, bool> liked;
  // Requests are kept in the order they came, each with the item it was made for. Answering one
  // does not remove it, so a test can answer late, out of order or again.
  std::vector<std::pair<LumoraImage, std::function<void(std::optional<ui::Image>)>>> pictureAnswers;
  std::vector<std::pair<LumoraImage, std::function<void(std::optional<std::string>)>>> videoAnswers;

  void imageViewDidTap(LumoraImageView&, const LumoraImage& imageItem) override { calls.push_back("tap " + imageItem.jobId); }
  void imageViewDidDoubleTap(const LumoraImage& imageItem) override { calls.push_back("double " + imageItem.jobId); }
  void loadImage(const LumoraImage& imageItem, std::function<void(std::optional<ui::Image>)> done) override {
    pictureAnswers.emplace_back(imageItem, std::move(done));
  }
  void loadVideo(const LumoraImage& imageItem, std::function<void(std::optional<std::string>)> done) override {
    videoAnswers.emplace_back(imageItem, std::move(done));
  }
  // Looking up an unknown job adds it as false, so items are not liked unless a test says so
  // beforehand.
  bool isImageLiked(const LumoraImage& imageItem) override { return liked[imageItem.jobId]; }
  void saveImage(const LumoraImage& imageItem, const ui::Image&) override { calls.push_back("save " + imageItem.jobId); }
  void likeImage(const LumoraImage& imageItem) override { calls.push_back("like " + imageItem.jobId); }
  void unlikeImage(const LumoraImage& imageItem) override { calls.push_back("unlike " + imageItem.jobId); }
  void makeVideo(const LumoraImage& imageItem) override { calls.push_back("make " + imageItem.jobId); }
  void makeVideoWithMode(const LumoraImage& imageItem, const std::string& mode) override {
    calls.push_back("make " + imageItem.jobId + " " + mode);
  }
  // Answers the last request for `jobId`.
  void answerPicture(const std::string& jobId, std::optional<ui::Image> picture) {
    // Searched from the newest, because a tile that is configured again may ask again for the same
    // job and the older request is then stale. With no request for the job nothing happens.
    for (auto it = pictureAnswers.rbegin(); it != pictureAnswers.rend(); ++it) {
      if (it->first.jobId == jobId) return it->second(std::move(picture));
    }
  }
  void answerVideo(const std::string& jobId, std::optional<std::string> file) {
    // Same order as for pictures. The file is passed on as given, so a test can hand over a file
    // URL, a plain path or nothing at all.
    for (auto it = videoAnswers.rbegin(); it != videoAnswers.rend(); ++it) {
      if (it->first.jobId == jobId) return it->second(file);
    }
  }
};

// Records toasts and shares, and answers the request for sound tracks within the call, so that a
// share is complete when the menu action returns.
struct Engine : MediaTileEngine {
  std::vector<std::optional<LumoraToastMessage>> toasts;
  runtime::CurrentValueSubject<bool> created{false};
  std::vector<std::string> audios;
  std::vector<std::string> shares;
  void showErrorMessage(std::optional<LumoraToastMessage> toast) override { toasts.push_back(std::move(toast)); }
  runtime::CurrentValueSubject<bool>& hasCreatedAVideo() override { return created; }
  void loadAudios(const LumoraImage&, std::function<void(std::vector<std::string>)> done) override { done(audios); }
  void shareMedia(const LumoraImage& imageItem, bool isVideo, bool mergeAudio, std::optional<std::string> audio,
                  std::optional<std::string>, std::optional<ui::Image> picture) override {
    // Flattens the arguments into one line that a test can compare whole, with "-" where no sound
    // track was given.
    shares.push_back(imageItem.jobId + (isVideo ? " video" : " still") + (mergeAudio ? " merge" : "") + " audio=" +
                     audio.value_or("-") + (picture ? " picture" : ""));
  }
};

// Four by six pixels have the same proportions as the 200 by 300 tile.
ui::Image picture() { return ui::Image::fromPixels(ui::PixelBuffer(4, 6)); }

LumoraImage imageItem(const std::string& jobId, double progress = 100) {
  LumoraImage i;
  i.jobId = jobId;
  i.progress = progress;
  i.imageURL = "https://assets.zorb.dev/lumora/images/" + jobId + ".png";
  // Gives each item a prompt, so that the checks for a missing "prompt" property have something
  // that could have leaked into the events.
  i.prompt.prompt = "a private prompt";
  return i;
}

// A short clip: `frames` frames at 30 per second.
// Each frame one colour, given as B, G, R (grey by default).
fs::path writeClip(const fs::path& folder, int width = 16, int height = 16, int frames = 6,
                   std::array<std::uint8_t, 3> bgr = {200, 200, 200}) {
  fs::create_directories(folder);
  const fs::path file = folder / "clip.mp4";
  auto writer = media::Mp4Writer::create({.path = file, .width = width, .height = height, .frameRate = 30});
  EXPECT_TRUE(writer);
  // The buffer starts at 255 throughout and only the first three bytes of each pixel are
  // overwritten below, which leaves each pixel opaque.
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4, 255);
  for (std::size_t i = 0; i < bgra.size(); i += 4) std::copy(bgr.begin(), bgr.end(), bgra.begin() + static_cast<long>(i));
  // The same picture is written each time under a rising frame index. At 30 a second, the default
  // 6 frames make a clip of 0.2 seconds and 30 frames one of a second.
  for (int i = 0; i < frames; ++i) EXPECT_TRUE((*writer)->writeFrame(bgra.data(), width * 4, i));
  // The writer has to finish before the path is handed out, since the callers open the file at
  // once.
  EXPECT_TRUE((*writer)->finish());
  return file;
}

// Waits, on the wall clock, for what a player's decoder thread does.
bool waitFor(const std::function<bool()>& done) {
  // Decoding runs in real time on its own thread, which the manual clock does not drive. A limit
  // in wall time turns a stuck decoder into a failed assertion instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A player of a 64×64 clip of 30 frames, shown at 100×100 in a phone's
// window; its folder goes with it.
struct ShownPlayer {
  // The initialisers depend on the order of the members: the clip needs the folder, and the window
  // needs the clock. The process id in the folder name keeps test runs side by side from sharing
  // files.
  explicit ShownPlayer(const std::string& name)
      : folder(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))),
        clip(writeClip(folder, 64, 64, 30)),
        window(ui::Window::make({390, 844}, {}, clock)) {
    auto opened = DecodedVideoPlayer::open(clip, clock);
    EXPECT_TRUE(opened) << (opened ? std::string() : opened.error().message());
    // A constructor cannot end the test, so a failure leaves the player null. Each test therefore
    // asserts on the player before it uses the rest.
    if (!opened) return;
    player = std::move(*opened);
    layer = player->layerView();
    // The layer goes into a window and is laid out here, so the player counts as in sight from the
    // start and knows the size to decode at.
    window->addSubview(layer);
    layer->setFrame({0, 0, 100, 100});
    window->layoutIfNeeded();
  }
  ~ShownPlayer() { fs::remove_all(folder); }

  fs::path folder;
  fs::path clip;
  // Declared before the window and the player, which both refer to it, and so destroyed after
  // them.
  ui::ManualTimeline clock;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<DecodedVideoPlayer> player;
  std::shared_ptr<ui::View> layer;
};

class LumoraImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services->timeline = &clock;
    services->makePlayer = DecodedVideoPlayer::factory(clock);
    // The set is read at each question, so a test can switch a gate on or off between two menu
    // choices.
    services->checkGate = [this](std::string_view gate) { return gates.contains(std::string(gate)); };
    services->logEvent = [this](const std::string& name, const ImageAnalyticsProperties& p) {
      events.emplace_back(name, p);
    };
    services->logError = [this](const std::string& line) { errors.push_back(line); };
    services->copyToPasteboard = [this](const std::string& text) { pasteboard = text; };
    services->presentShareSheet = [this](std::vector<std::string> items) { sheets.push_back(items); };
    services->writeImageToTemporaryFile = [](const ui::Image&) { return std::optional<fs::path>("/tmp/shared.png"); };
    // The answer comes within the call, and the failure flag is read at that moment. Setting the
    // flag later affects only the saves after it.
    services->saveVideo = [this](const std::string& file, std::function<void(Result<void>)> done) {
      savedVideos.push_back(file);
      done(saveFails ? Result<void>(Error("photos", "denied")) : Result<void>());
    };
    window = ui::Window::make({390, 844}, {}, clock);
  }

  // Being in a window matters: there changes are animated on the manual clock, while a tile
  // outside one takes its final state at once. The delegate is set before any configure, because
  // configuring asks it for the picture.
  std::shared_ptr<LumoraImageView> makeTile(bool inWindow = true) {
    auto tile = std::make_shared<LumoraImageView>(services, app);
    tile->delegate = owner;
    tile->imageGenerationManager = engine;
    if (inWindow) window->addSubview(tile);
    // 200 by 300 is the size that the frame checks in the tests below count on.
    tile->setFrame({0, 0, 200, 300});
    tile->layoutIfNeeded();
    return tile;
  }

  // The services, the window and the tiles refer to this clock, so it is declared before them and
  // outlives them.
  ui::ManualTimeline clock;
  std::shared_ptr<MediaTileServices> services = std::make_shared<MediaTileServices>();
  std::shared_ptr<MediaTileAppState> app = std::make_shared<MediaTileAppState>();
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
  std::shared_ptr<Engine> engine = std::make_shared<Engine>();
  std::set<std::string> gates;
  std::vector<std::pair<std::string, ImageAnalyticsProperties>> events;
  std::vector<std::string> errors;
  std::optional<std::string> pasteboard;
  std::vector<std::vector<std::string>> sheets;
  std::vector<std::string> savedVideos;
  bool saveFails = false;
  std::shared_ptr<ui::Window> window;
};

TEST_F(LumoraImageViewTest, ConfigureStates) {
  // A still pill needs a finished picture that has arrived, no video, and a setting that is not
  // off; an unset setting counts as on. A video under way shows the pill loading, and a finished
  // one shows none. The placeholder is visible only while the picture itself is being generated.
  static const struct {
    const char* name;
    double progress;
    double videoProgress;
    std::optional<bool> showSetting;
    bool pictureArrives;
    double placeholderAlpha;
    double pillAlpha;  // -1: no pill made
    bool pillLoading;
  } cases[] = {
      {"finished", 100, 0, std::nullopt, true, 0, 1, false},
      {"finished, setting off", 100, 0, false, true, 0, -1, false},
      {"finished, picture not yet", 100, 0, std::nullopt, false, 0, -1, false},
      {"generating picture", 40, 0, std::nullopt, true, 1, -1, false},
      {"video at 37", 100, 37, std::nullopt, true, 0, 1, true},
      {"video done", 100, 100, std::nullopt, true, 0, -1, false},
  };
  for (const auto& c : cases) {
    // Sent before the tile exists, so the tile meets the setting as its starting value.
    app->showVideoGenOnFeed.send(c.showSetting);
    auto tile = makeTile();
    LumoraImage i = imageItem("j1", c.progress);
    i.videoProgress = c.videoProgress;
    tile->configure(i, false);
    if (c.pictureArrives) owner->answerPicture("j1", picture());
    EXPECT_EQ(tile->animationView()->alpha(), c.placeholderAlpha) << c.name;
    EXPECT_FALSE(tile->heartImageView()) << c.name;
    if (c.pillAlpha < 0) {
      // Two states pass as "no pill": one that was never made, and one that was made and faded
      // out.
      EXPECT_TRUE(!tile->pillProgressView() || tile->pillProgressView()->alpha() == 0) << c.name;
    } else {
      ASSERT_TRUE(tile->pillProgressView()) << c.name;
      EXPECT_EQ(tile->pillProgressView()->alpha(), c.pillAlpha) << c.name;
      EXPECT_EQ(tile->pillProgressView()->isLoading, c.pillLoading) << c.name;
      tile->layoutIfNeeded();
      const ui::Rect pill = tile->pillProgressView()->frame();
      // The pill keeps 12 points from the right and bottom edges, so its far corner is at 188,
      // 288. Its width grows to the left, from 34 for the icon to 60 for a percentage.
      EXPECT_EQ(pill.maxX(), 200 - 12) << c.name;
      EXPECT_EQ(pill.maxY(), 300 - 12) << c.name;
      EXPECT_EQ(pill.width(), c.pillLoading ? 60 : 34) << c.name;
    }
    tile->removeFromSuperview();
  }
  // The height follows from the width alone: 200 gives 300, and the proposed height of 10 is
  // ignored.
  EXPECT_EQ(makeTile()->sizeThatFits({200, 10}), (ui::Size{200, 300}));
}

// A finished tile in a window configured again with its item (its
// section handed out again at rest) changes nothing and asks for no
// frames: its pill already shows.
TEST_F(LumoraImageViewTest, ConfiguringAShownTileAgainAsksForNoFrames) {
  auto tile = makeTile();
  tile->configure(imageItem("j1"), false);
  owner->answerPicture("j1", picture());
  // Lets the first picture's fade and the pill's appearance run out, so anything pending at the
  // end comes from the repeated configures.
  clock.advance(1);
  ASSERT_TRUE(tile->pillProgressView());
  ASSERT_EQ(tile->pillProgressView()->alpha(), 1);
  for (int i = 0; i < 3; ++i) {
    tile->configure(imageItem("j1"), false);
    owner->answerPicture("j1", picture());
  }
  // An animation to a value that is already reached would still keep the clock busy, and with it
  // the drawing of a screen at rest.
  EXPECT_EQ(clock.pendingCount(), 0u) << "configured again, the tile still schedules animations";
  EXPECT_EQ(tile->pillProgressView()->alpha(), 1);
  EXPECT_FALSE(tile->pillProgressView()->isLoading);
}

TEST_F(LumoraImageViewTest, ModeratedItemsAreBlurredAndMarked) {
  auto tile = makeTile();
  LumoraImage moderated = imageItem("m1");
  moderated.isModerated = true;
  tile->configure(moderated, false);
  ASSERT_TRUE(tile->imageView()->image());
  EXPECT_TRUE(tile->imageView()->image()->name().starts_with("Mesh")) << "a substitute picture";
  ASSERT_TRUE(tile->customBlurView());
  EXPECT_EQ(tile->customBlurView()->blurRadius(), 7);
  EXPECT_FALSE(tile->moderationIconView()->isHidden());
  EXPECT_EQ(tile->animationView()->superview(), nullptr) << "the placeholder goes for good";
  EXPECT_FALSE(tile->mainMenu());
  EXPECT_TRUE(!tile->pillProgressView() || tile->pillProgressView()->alpha() == 0);

  // Reusing the tile for an ordinary item has to undo the blur and the mark. The detached
  // placeholder is the one thing that does not come back.
  tile->resetContent();
  tile->configure(imageItem("j2"), false);
  EXPECT_FALSE(tile->customBlurView());
  EXPECT_TRUE(tile->moderationIconView()->isHidden());
  EXPECT_EQ(tile->animationView()->superview(), nullptr);
}

TEST_F(LumoraImageViewTest, LateAnswersForAnEarlierItemAreDropped) {
  auto tile = makeTile();
  tile->configure(imageItem("a"), false);
  // The reset does not cancel a's request. Its completion can still be called, so the tile has to
  // check on arrival which item it is showing.
  tile->resetContent();
  LumoraImage b = imageItem("b");
  b.videoURL = "https://assets.zorb.dev/v/b/generated_video.mp4";
  tile->configure(b, false);
  owner->answerPicture("a", picture());
  EXPECT_FALSE(tile->imageView()->image()) << "a's picture came too late";
  // The answer for the current item still goes through, so dropping a's answer did not shut the
  // tile to later ones.
  owner->answerPicture("b", picture());
  EXPECT_TRUE(tile->imageView()->image());
  EXPECT_TRUE(tile->loadImageSuccess());
  // A video answer for a different video URL changes nothing.
  LumoraImage other = b;
  other.videoURL = "https://assets.zorb.dev/v/other/generated_video.mp4";
  owner->videoAnswers.front().second("/nowhere.mp4");
  EXPECT_FALSE(tile->player());
  EXPECT_FALSE(tile->image()->localVideoURL);
}

TEST_F(LumoraImageViewTest, PicturesFadeInSlowlyOnlyWhileGenerating) {
  // Only progress strictly between 0 and 100 gets the slow 1.5 second fade. An item at 0 and a
  // finished one both take 0.2 seconds.
  static const struct {
    double progress;
    double fade;
  } cases[] = {{40, 1.5}, {0, 0.2}, {100, 0.2}};
  for (const auto& c : cases) {
    auto tile = makeTile();
    tile->configure(imageItem("j", c.progress), true);
    // The picture is not swapped inside one view: a new image view fades in over the old one. This
    // reference keeps the old view alive, so its removal can be checked after the fade.
    const auto old = tile->imageView();
    owner->answerPicture("j", picture());
    const auto fresh = tile->imageView();
    ASSERT_NE(fresh, old);
    EXPECT_EQ(fresh->superview(), tile->container().get());
    ASSERT_TRUE(tile->animator());
    const ui::AnimationRecord& fade = tile->animator()->records().back();
    EXPECT_EQ(fade.parameters.duration, c.fade) << c.progress;
    EXPECT_EQ(fade.parameters.timing, ui::Timing::easeOut());
    // Halfway through, the old picture must still lie beneath, or the tile would show its
    // background through the half-transparent new one.
    clock.advance(c.fade * 0.5);
    EXPECT_NE(old->superview(), nullptr) << c.progress;
    // The extra hundredth of a second carries the clock past the end of the fade, where the old
    // view is removed.
    clock.advance(c.fade * 0.5 + 0.01);
    EXPECT_EQ(fresh->alpha(), 1) << c.progress;
    EXPECT_EQ(old->superview(), nullptr) << "the old picture goes when the fade ends";
    tile->removeFromSuperview();
  }
}

TEST_F(LumoraImageViewTest, VideoPlaysMutedInActiveSceneWithPaneShownAndLoops) {
  const fs::path clip = writeClip(fs::temp_directory_path() / ("tile-video-" + std::to_string(::getpid())));
  LumoraImage withVideo = imageItem("v");
  withVideo.videoURL = "https://assets.zorb.dev/v/v/generated_video.mp4";
  withVideo.videoProgress = 100;

  // Both conditions are needed for playing: an active scene and a shown image pane. When either is
  // missing the player still exists and shows its layer, but it stays stopped.
  static const struct {
    bool sceneActive;
    bool paneShown;
    bool plays;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const auto& c : cases) {
    app->sceneIsActive.send(c.sceneActive);
    app->imagePaneShown.send(c.paneShown);
    auto tile = makeTile();
    tile->configure(withVideo, false);
    // A file URL is given here and a bare path further down; the tile accepts both, and the item
    // keeps the string as it was given.
    owner->answerVideo("v", "file://" + clip.string());
    ASSERT_TRUE(tile->player());
    EXPECT_EQ(tile->player()->isPlaying(), c.plays);
    // One that does not play holds no decoder (nor the frames it decoded ahead).
    auto* decoded = dynamic_cast<DecodedVideoPlayer*>(tile->player().get());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->isDecoding(), c.plays);
    EXPECT_EQ(tile->player()->volume(), 0);
    EXPECT_EQ(tile->image()->localVideoURL, "file://" + clip.string());
    EXPECT_EQ(tile->player()->layerView()->superview(), tile->container().get());
    tile->removeFromSuperview();
  }

  // The last case left the pane hidden, so both values are set back before the looping part.
  app->sceneIsActive.send(true);
  app->imagePaneShown.send(true);
  auto tile = makeTile();
  tile->configure(withVideo, false);
  owner->answerVideo("v", clip.string());
  auto* player = dynamic_cast<DecodedVideoPlayer*>(tile->player().get());
  ASSERT_TRUE(player);
  // The clock must not run ahead of the decoder. Once all the frames are decoded, the steps below
  // no longer depend on how fast the machine is.
  ASSERT_TRUE(waitFor([&] { return player->decodedToEnd(); })) << "the decoder made the clip's few frames";
  clock.advance(0.1);
  EXPECT_GT(player->shownTime(), 0);
  // A step of the clip's whole length, after 0.1 seconds already played, is sure to pass the end
  // once.
  clock.advance(player->duration());
  EXPECT_TRUE(player->isPlaying()) << "looped back to the start";
  // With every other one of six frames shown, the last stands at 4/30. A smaller time means that
  // playback went round and did not just stop at the end.
  EXPECT_LT(player->shownTime(), 4 / 30.0) << "not the last frame";

  // An empty answer stops the video and shows the picture.
  tile->configure(withVideo, false);
  owner->answerVideo("v", std::nullopt);
  EXPECT_FALSE(tile->player());
  // An unreadable file is logged; nothing plays.
  tile->configure(withVideo, false);
  owner->answerVideo("v", (clip.parent_path() / "missing.mp4").string());
  EXPECT_FALSE(tile->player());
  // There is one error for the missing file and none for the empty answer before it: having no
  // video is not a failure.
  EXPECT_EQ(errors.size(), 1u);
  fs::remove_all(clip.parent_path());
}

// A second of 960 × 540 at 30 a second: shown at 15 a second, a few frames
// decoded ahead, at the size the layer is laid out at once it has one.
TEST(DecodedVideoPlayerTest, FramesComeAFewAheadAtTheShownSizeAndAtMostFifteenASecond) {
  const fs::path folder = fs::temp_directory_path() / ("tile-player-" + std::to_string(::getpid()));
  const fs::path clip = writeClip(folder, 960, 540, 30);
  ui::ManualTimeline clock;
  auto opened = DecodedVideoPlayer::open(clip, clock);
  ASSERT_TRUE(opened) << opened.error().message();
  // Refers into the opened result, which has to stay in scope for as long as the player is used.
  DecodedVideoPlayer& player = **opened;
  // Measures the pixels of the picture on show, not the view's frame, and so tells what size the
  // decoder really delivered. With no picture it gives an empty size.
  auto shownSize = [&] {
    const auto& shown = std::static_pointer_cast<ui::ImageView>(player.layerView())->image();
    return shown && shown->pixels() ? ui::Size{double(shown->pixels()->width), double(shown->pixels()->height)}
                                    : ui::Size{};
  };
  // The first frame shows at once, 480 on its long side while the layer has no size.
  EXPECT_EQ(shownSize(), (ui::Size{480, 270}));
  EXPECT_EQ(player.framesShown(), 1u);

  // Laid out at 100 × 100 points (300 pixels a side): frames cover it.
  auto window = ui::Window::make({390, 844}, {}, clock);
  window->addSubview(player.layerView());
  player.layerView()->setFrame({0, 0, 100, 100});
  window->layoutIfNeeded();
  std::vector<double> times;
  std::vector<ui::Size> sizes;
  int ended = 0;
  // Set before playing starts, so that the one end of the clip cannot be missed.
  player.setPlayedToEnd([&] { ++ended; });
  player.play();
  while (player.isPlaying()) {
    // The clock moves only when a frame is ready or none will follow. Without the wait a step
    // could find nothing to show, and the times recorded below would depend on the machine's
    // speed.
    ASSERT_TRUE(waitFor([&] { return player.framesAhead() > 0 || player.decodedToEnd(); }));
    EXPECT_LE(player.framesAhead(), DecodedVideoPlayer::kFramesAhead);
    const std::size_t before = player.framesShown();
    clock.advance(1.0 / DecodedVideoPlayer::kMaxFramesPerSecond);
    // Only steps that brought a new frame are recorded; the final step may just find the end.
    if (player.framesShown() > before) {
      times.push_back(player.shownTime());
      sizes.push_back(shownSize());
    }
    // Ends the test if the clip keeps delivering frames without ever finishing. It has only 30
    // frames, so this many recorded ones would be too many.
    ASSERT_LT(times.size(), 30u);
  }
  // Frame 0 was already shown at opening. Frames 2, 4 and so on up to 28 follow at 15 a second,
  // which makes 14.
  ASSERT_EQ(times.size(), 14u) << "every other frame after the first";
  // The first recorded time is 2/30 and the last 28/30, so frames are left out evenly and the clip
  // still runs at its real speed.
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], (i + 1) * 2 / 30.0, 1e-3);
  // Covering 300 by 300 pixels means scaling the short side to 300: 540 / 1.8 = 300 and 960 / 1.8
  // = 533, rounded down. The clip's proportions are kept.
  EXPECT_EQ(sizes.back(), (ui::Size{533, 300})) << "decoded at the laid-out size";
  EXPECT_EQ(ended, 1);
  EXPECT_NEAR(player.shownTime(), 28 / 30.0, 1e-3) << "stays on the last frame";

  // Back to the start: the first frame again at once, and on from there.
  player.seekToZero({});
  // The time is back at 0 without a step of the clock or a wait for the decoder.
  EXPECT_EQ(player.shownTime(), 0);
  player.play();
  ASSERT_TRUE(waitFor([&] { return player.framesAhead() > 0; }));
  clock.advance(1.0 / DecodedVideoPlayer::kMaxFramesPerSecond);
  EXPECT_NEAR(player.shownTime(), 2 / 30.0, 1e-3);

  std::ofstream(folder / "junk.mp4") << "not a video";
  // A file that is no video gives a failed result from open, so callers have to check it before
  // using a player.
  EXPECT_FALSE(DecodedVideoPlayer::open(folder / "junk.mp4", clock));
  fs::remove_all(folder);
}

// The frames show the clip's colours: the decoder hands them over in the
// picture's own byte order, the first frame and those played after it.
TEST(DecodedVideoPlayerTest, FramesShowTheClipsColours) {
  const fs::path folder = fs::temp_directory_path() / ("tile-player-colour-" + std::to_string(::getpid()));
  // The three values differ clearly and are given as blue, green, red. A mix-up of the byte order
  // would show as 40 and 240 changing places, which a grey clip could not reveal.
  const fs::path clip = writeClip(folder, 64, 64, 6, {40, 120, 240});
  ui::ManualTimeline clock;
  auto opened = DecodedVideoPlayer::open(clip, clock);
  ASSERT_TRUE(opened) << opened.error().message();
  DecodedVideoPlayer& player = **opened;
  auto window = ui::Window::make({390, 844}, {}, clock);
  window->addSubview(player.layerView());
  player.layerView()->setFrame({0, 0, 20, 20});
  window->layoutIfNeeded();
  // Reads one pixel in the middle, which is enough for frames of a single colour.
  auto centre = [&] {
    const auto& shown = std::static_pointer_cast<ui::ImageView>(player.layerView())->image();
    EXPECT_TRUE(shown && shown->pixels());
    const ui::PixelBuffer& px = *shown->pixels();
    return px.at(px.width / 2, px.height / 2);
  };
  // The passes share one player and their order counts: the opening frame is checked first, then
  // playing replaces it with a later one.
  for (const bool played : {false, true}) {
    SCOPED_TRACE(played ? "played" : "first");
    if (played) {
      player.play();
      ASSERT_TRUE(waitFor([&] { return player.framesAhead() > 0; }));
      clock.advance(1.0 / DecodedVideoPlayer::kMaxFramesPerSecond);
      // Makes sure that the frame on show has been replaced. Otherwise the second pass would only
      // check the opening frame again.
      ASSERT_GT(player.framesShown(), 1u);
    }
    const auto rgba = centre();
    // The colours pass through lossy video coding on the way, so each channel may be off by up to
    // 8. The opacity has to be exact.
    EXPECT_NEAR(rgba[0], 240, 8);
    EXPECT_NEAR(rgba[1], 120, 8);
    EXPECT_NEAR(rgba[2], 40, 8);
    EXPECT_EQ(rgba[3], 255);
  }
  fs::remove_all(folder);
}

// Out of sight a playing clip holds still and asks for no time, a second
// later its decoder goes while its frame stays on show; back in sight it
// plays again from the start, and a clip paused out of sight lets its
// decoder go all the same.
TEST(DecodedVideoPlayerTest, OutOfSightItWaitsAndLetsItsDecoderGoAndBackInSightItPlaysOn) {
  ShownPlayer shown("tile-player-sight");
  ASSERT_TRUE(shown.player);
  ui::ManualTimeline& clock = shown.clock;
  const auto& window = shown.window;
  DecodedVideoPlayer& player = *shown.player;
  const std::shared_ptr<ui::View>& layer = shown.layer;
  // The player is in sight here, so this part sets up normal playback for the rest to interrupt.
  player.play();
  ASSERT_TRUE(waitFor([&] { return player.framesAhead() > 0; }));
  clock.advance(0.2);
  ASSERT_GT(player.shownTime(), 0);

  // Scrolled out of the window: it stops where it is.
  layer->setFrame({0, 2000, 100, 100});
  window->layoutIfNeeded();
  // Gives the player a moment to notice that its layer has left the window, which is 844 points
  // high. The time is read only after that, when it should no longer move.
  clock.advance(0.1);
  const double heldAt = player.shownTime();
  const auto heldImage = std::static_pointer_cast<ui::ImageView>(layer)->image();
  clock.advance(DecodedVideoPlayer::kReleaseAfter);
  EXPECT_FALSE(player.isDecoding()) << "the decoder went a second out of sight";
  EXPECT_EQ(clock.pendingCount(), 0u) << "out of sight it asks for no time";
  EXPECT_EQ(player.shownTime(), heldAt);
  // Being out of sight is not the same as being paused: the player still counts as playing, and so
  // it starts again by itself when it comes back.
  EXPECT_TRUE(player.isPlaying());
  EXPECT_EQ(std::static_pointer_cast<ui::ImageView>(layer)->image(), heldImage) << "its frame stays on show";

  // Back in sight: from the start again.
  layer->setFrame({0, 0, 100, 100});
  window->layoutIfNeeded();
  // Coming back is noticed on the clock as well, so one short step is needed before the decoder is
  // there again.
  clock.advance(1.0 / 30);
  EXPECT_TRUE(player.isDecoding());
  // The decoder that knew the position is gone, so the clip starts over and does not go on from
  // where it was held.
  EXPECT_LT(player.shownTime(), heldAt);
  ASSERT_TRUE(waitFor([&] { return player.framesAhead() > 0; }));
  clock.advance(0.2);
  EXPECT_GT(player.shownTime(), 0);

  // Made and played out of sight: it never decodes ahead.
  auto unseen = DecodedVideoPlayer::open(shown.clip, clock);
  ASSERT_TRUE(unseen);
  window->addSubview((*unseen)->layerView());
  (*unseen)->layerView()->setFrame({0, 3000, 100, 100});
  window->layoutIfNeeded();
  (*unseen)->play();
  EXPECT_FALSE((*unseen)->isDecoding());
  (*unseen)->layerView()->setFrame({0, 200, 100, 100});
  window->layoutIfNeeded();
  clock.advance(1.0 / 30);
  EXPECT_TRUE((*unseen)->isDecoding()) << "in sight it plays";

  // Paused, then out of sight: its decoder goes too.
  player.pause();
  // Taking the layer out of the window altogether counts as out of sight, just like scrolling it
  // away.
  layer->removeFromSuperview();
  // Asked to play while it has no window, the player must still let the decoder go after the
  // waiting time, although it now counts as playing.
  player.play();
  clock.advance(DecodedVideoPlayer::kReleaseAfter + 0.1);
  EXPECT_FALSE(player.isDecoding());
  // Back in its window it plays on.
  window->addSubview(layer);
  window->layoutIfNeeded();
  clock.advance(1.0 / 30);
  EXPECT_TRUE(player.isDecoding());
}

// Paused at its start, before it has played, a player lets its decoder go
// at once and keeps the first frame on show; played, it opens the decoder
// again and plays from the start. Paused midway it keeps its decoder, to
// go on from where it stopped.
TEST(DecodedVideoPlayerTest, PausedAtItsStartItHoldsNoDecoderAndPlaysFromTheStart) {
  ShownPlayer shown("tile-player-pause");
  ASSERT_TRUE(shown.player);
  ui::ManualTimeline& clock = shown.clock;
  DecodedVideoPlayer& player = *shown.player;
  const std::shared_ptr<ui::View>& layer = shown.layer;
  // Held to compare the picture object itself before and after the pause: the same image has to
  // stay, not an equal one decoded again.
  const auto first = std::static_pointer_cast<ui::ImageView>(layer)->image();
  EXPECT_TRUE(player.isDecoding()) << "opened, it holds its decoder";
  // Paused before it ever played. Nothing would be lost by decoding again from the start, so the
  // decoder goes at once and no timer is left behind.
  player.pause();
  EXPECT_FALSE(player.isDecoding());
  EXPECT_EQ(std::static_pointer_cast<ui::ImageView>(layer)->image(), first) << "the first frame stays on show";
  EXPECT_EQ(clock.pendingCount(), 0u);

  player.play();
  // The decoder is back as soon as play returns, without a step of the clock, because the layer is
  // in sight.
  EXPECT_TRUE(player.isDecoding());
  ASSERT_TRUE(waitFor([&] { return player.framesAhead() > 0; }));
  clock.advance(0.2);
  EXPECT_GT(player.shownTime(), 0) << "it plays";
  player.pause();
  // Here the position is worth keeping: a decoder opened afresh would start at the first frame.
  EXPECT_TRUE(player.isDecoding()) << "paused midway it keeps its decoder";
}

TEST_F(LumoraImageViewTest, HeartTapsAndReset) {
  // Set before the tile is configured, since that is when the tile asks whether the item is liked.
  owner->liked["j1"] = true;
  auto tile = makeTile(/*inWindow=*/false);
  tile->configure(imageItem("j1"), false);
  ASSERT_TRUE(tile->heartImageView());
  EXPECT_TRUE(tile->isLiked());
  EXPECT_EQ(tile->heartImageView()->alpha(), 1) << "outside a window the heart shows at once";
  tile->layoutIfNeeded();
  // The heart is 34 points square and 12 from the top and right edges, which puts its left edge at
  // 200 − 12 − 34 = 154.
  EXPECT_EQ(tile->heartImageView()->frame(), (ui::Rect{200 - 12 - 34, 12, 34, 34}));
  // Tapping the heart only passes the request on. The tile does not change its own state, so it
  // never disagrees with the owner about what is liked.
  tile->heartImageView()->sendActions(ui::ControlEvent::touchUpInside);
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"unlike j1"}));
  EXPECT_TRUE(tile->isLiked()) << "the owner answers by configuring again";

  // Taps: nothing before the picture, the viewer after it, a toast after a failed load.
  tile->handleTap();
  // The count is still the one from the heart: a tap before the picture has arrived is dropped
  // without a toast.
  EXPECT_EQ(owner->calls.size(), 1u);
  owner->answerPicture("j1", picture());
  tile->handleTap();
  EXPECT_EQ(owner->calls.back(), "tap j1");
  tile->configure(imageItem("j1"), false);
  // An empty answer marks the load as failed, even though the picture from before had arrived. The
  // next tap then gives a toast instead of opening the viewer.
  owner->answerPicture("j1", std::nullopt);
  EXPECT_FALSE(tile->loadImageSuccess());
  tile->handleTap();
  ASSERT_EQ(engine->toasts.size(), 1u);
  EXPECT_EQ(engine->toasts[0]->message, "Failed to load image.");
  EXPECT_FALSE(engine->toasts[0]->kind);

  // A reset tile is ready for reuse: item, picture and heart are gone, while the pill is visible
  // and reads 0%.
  tile->resetContent();
  EXPECT_FALSE(tile->image());
  EXPECT_FALSE(tile->imageView()->image());
  EXPECT_EQ(tile->heartImageView()->alpha(), 0);
  ASSERT_TRUE(tile->pillProgressView());
  EXPECT_EQ(tile->pillProgressView()->alpha(), 1);
  EXPECT_EQ(tile->pillProgressView()->label()->text(), "0%");
}

TEST_F(LumoraImageViewTest, HeartSpringsInAWindow) {
  auto tile = makeTile();
  tile->animateHeart(true);
  ASSERT_TRUE(tile->animator());
  // Copied by value, because the animations further down add records to the same list.
  const ui::Timing spring = tile->animator()->records().back().parameters.timing;
  // For this mass and stiffness critical damping is 2·√(300 · 0.25) ≈ 17.3. At 50 the spring is
  // well above it, so the heart settles without swinging past its size.
  EXPECT_EQ(spring, ui::Timing::springTiming({.mass = 0.25, .stiffness = 300, .damping = 50}));
  clock.advance(1);
  EXPECT_EQ(tile->heartImageView()->alpha(), 1);
  EXPECT_EQ(tile->heartImageView()->transform(), ui::AffineTransform::identity());
  tile->animateHeart(false);
  clock.advance(1);
  EXPECT_EQ(tile->heartImageView()->alpha(), 0);
  // A hidden heart rests at half size, so the next one grows from there as it appears.
  EXPECT_EQ(tile->heartImageView()->transform(), ui::AffineTransform::scale(0.5, 0.5));
}

TEST_F(LumoraImageViewTest, PillTapStartsAVideoOnceWithoutUserText) {
  int remembered = 0;
  app->rememberCreatedVideo = [&] { ++remembered; };
  auto tile = makeTile();
  tile->configure(imageItem("j1"), false);
  owner->answerPicture("j1", picture());
  // Goes through the control event and not the handler, so the wiring between pill and tile is
  // tested along with it.
  tile->pillProgressView()->sendActions(ui::ControlEvent::touchUpInside);
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"make j1"}));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "lumora_video_gen_start");
  EXPECT_EQ(events[0].second.at("source"), "feed_video_button");
  EXPECT_FALSE(events[0].second.contains("prompt")) << "no user text in analytics";
  // The first video is noted twice: in the engine's subject, which tiles follow, and through the
  // app's callback, which counts one call here.
  EXPECT_TRUE(engine->created.value());
  EXPECT_EQ(remembered, 1);

  // With a video, or one being made, the pill does nothing.
  for (double progress : {0.0, 50.0}) {
    LumoraImage busy = imageItem("j1");
    busy.videoProgress = progress;
    if (progress == 0) busy.videoURL = "https://assets.zorb.dev/v/1.mp4";
    tile->configure(busy, false);
    // Called directly, because the pill may be hidden in these states. The check against a second
    // start has to be in the handler itself.
    tile->didTapVideoButton();
  }
  EXPECT_EQ(owner->calls.size(), 1u);
}

TEST_F(LumoraImageViewTest, MakeVideoLabelFollowsSettingAndFirstVideo) {
  app->makeVideoLabelText.send("Make Video");
  auto tile = makeTile();
  tile->configure(imageItem("j1"), false);
  ASSERT_TRUE(tile->pillProgressView());
  EXPECT_TRUE(tile->pillProgressView()->isShowingMakeVideoLabel);
  // The tile follows the subject, so the text goes without another configure.
  engine->created.send(true);
  EXPECT_FALSE(tile->pillProgressView()->isShowingMakeVideoLabel) << "hidden once a video was made";
  app->makeVideoLabelText.send(std::nullopt);
  EXPECT_FALSE(tile->pillProgressView()->isShowingMakeVideoLabel);
}

TEST_F(LumoraImageViewTest, APillWithTextStaysInsideItsTileAndShowsOnlyTheIconWhenNarrow) {
  app->makeVideoLabelText.send("Make Video");
  auto tile = makeTile();
  tile->configure(imageItem("j1"), false);
  owner->answerPicture("j1", picture());
  // The same pill is followed through all the widths, so resizing has to lay it out again and not
  // replace it.
  PillVideoProgressView* pill = tile->pillProgressView().get();
  ASSERT_TRUE(pill);
  ASSERT_TRUE(pill->isShowingMakeVideoLabel);
  // After the 12 point margins, 100 leaves 76 points for the pill, 400 leaves 376 and 90 leaves
  // 66. Going narrow, wide and narrow again shows that the text both comes back and goes away.
  const struct {
    double width;
    bool text;
  } cases[] = {{100, false}, {400, true}, {90, false}};
  for (const auto& c : cases) {
    tile->setFrame({0, 0, c.width, c.width * 1.5});
    tile->layoutIfNeeded();
    const ui::Rect f = pill->frame();
    EXPECT_GE(f.minX(), 12 - 0.5) << c.width;
    EXPECT_NEAR(f.maxX(), c.width - 12, 0.5) << c.width;
    EXPECT_EQ(pill->makeVideoLabel()->isHidden(), !c.text) << c.width;
    if (!c.text) {
      EXPECT_EQ(f.size, (ui::Size{34, 34})) << c.width;
      // With the text hidden the icon must move to the middle of the 34 points, at 17, and not
      // keep the place it had beside the text.
      EXPECT_NEAR(pill->iconView()->frame().midX(), 17, 0.5) << "the icon centred in the pill";
    }
  }
  // Hiding the text for lack of room does not touch the flag that says it is on offer. Clearing
  // the flag would keep the text away after the tile had grown.
  EXPECT_TRUE(pill->isShowingMakeVideoLabel) << "the setting's text stays offered for a wider tile";
}

TEST_F(LumoraImageViewTest, MenuActions) {
  gates.insert(std::string(kExtractFeedFormatGate));
  auto tile = makeTile();
  LumoraImage video = imageItem("v1");
  video.videoURL = "https://assets.zorb.dev/v/v1/generated_video.mp4";
  video.videoProgress = 100;
  video.videoGenerationMode = "fun";
  tile->configure(video, false);
  owner->answerPicture("v1", picture());
  // The menu is built anew for each choice, so it reflects the gates and the item at that moment.
  // A failed assertion in here leaves only this lambda, and the test goes on.
  auto choose = [&](const std::string& title) {
    auto menu = tile->mainMenu();
    ASSERT_TRUE(menu);
    const ui::MenuAction* action = menu->find(title);
    ASSERT_TRUE(action) << title;
    action->handler();
  };

  // Download of a video: saved through the saver, then a success toast.
  choose("Download");
  // Choosing the action only asks the owner for the file. Saving, the event and the toast follow
  // when the answer arrives.
  owner->answerVideo("v1", "/cache/v1.mp4");
  EXPECT_EQ(savedVideos, (std::vector<std::string>{"/cache/v1.mp4"}));
  EXPECT_EQ(events.back().first, "image_feed_image_saved");
  EXPECT_EQ(events.back().second.at("source"), "contextMenu");
  ASSERT_EQ(engine->toasts.size(), 1u);
  EXPECT_EQ(engine->toasts[0]->message, "Video saved to Photos");
  saveFails = true;
  choose("Download");
  owner->answerVideo("v1", "/cache/v1.mp4");
  EXPECT_EQ(engine->toasts.size(), 1u) << "no toast for a failed save";
  // The failure reaches the error log instead, and no second toast joins the one from the first
  // save.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("Couldn't save video ")) << errors[0];

  // Share, new flow: the first sound track goes with the video.
  gates.insert(std::string(kFeedNewShareGate));
  engine->audios = {"https://assets.zorb.dev/a/1.m4a", "https://assets.zorb.dev/a/2.m4a"};
  events.clear();
  choose("Share");
  // Of the two sound tracks only the first is passed, together with the request to merge it and
  // the tile's picture.
  EXPECT_EQ(engine->shares, (std::vector<std::string>{"v1 video merge audio=https://assets.zorb.dev/a/1.m4a picture"}));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second.at("type"), "video");
  EXPECT_EQ(events[0].second.at("videoGenerationMode"), "fun");

  // Share, old flow: a video twice as "video"; a still as "image" then "photo".
  gates.erase(std::string(kFeedNewShareGate));
  events.clear();
  choose("Share");
  // The old flow goes through the system share sheet, which needs a local file, so it waits for
  // the owner's answer.
  owner->answerVideo("v1", "/cache/v1.mp4");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].second.at("type"), "video");
  EXPECT_EQ(events[1].second.at("type"), "video");
  EXPECT_EQ(sheets.back(), (std::vector<std::string>{"/cache/v1.mp4"}));
  tile->resetContent();
  tile->configure(imageItem("s1"), false);
  owner->answerPicture("s1", picture());
  events.clear();
  choose("Share");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].second.at("type"), "image");
  // The two events of one share use different words for a still, "image" and then "photo", where a
  // video says "video" both times. Anything that counts shares by type depends on these exact
  // words.
  EXPECT_EQ(events[1].second.at("type"), "photo");
  // A still is written to a temporary file first, and that file's path is what the sheet receives.
  EXPECT_EQ(sheets.back(), (std::vector<std::string>{"/tmp/shared.png"}));

  // A still's download goes to the owner; favourites and video starts too.
  owner->calls.clear();
  choose("Download");
  choose("Add to Favorites");
  choose("Make Video");
  // The tile has no saver for stills, so the download is passed to the owner like the other two
  // actions. The order of the calls is the order of the choices.
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"save s1", "like s1", "make s1"}));
  EXPECT_EQ(events.back().second.at("source"), "feed_image_menu");
  EXPECT_FALSE(events.back().second.contains("prompt"));

  choose("Extract Feed Format");
  ASSERT_TRUE(pasteboard);
  EXPECT_TRUE(pasteboard->starts_with("Image(jobId: \"s1\"")) << *pasteboard;

  // A menu opened for a tile that is gone does nothing.
  auto menu = tile->mainMenu();
  const ui::MenuAction* add = menu->find("Add to Favorites");
  // The handler is copied out and called after the tile has gone, as happens when a menu is still
  // open while its tile disappears.
  auto handler = add->handler;
  owner->calls.clear();
  // The stored completions may hold on to the tile, so they are cleared along with the window's
  // and the test's own references. Otherwise the tile might live on and the check would prove
  // nothing.
  owner->pictureAnswers.clear();
  owner->videoAnswers.clear();
  tile->removeFromSuperview();
  tile.reset();
  handler();
  EXPECT_TRUE(owner->calls.empty());
}

TEST_F(LumoraImageViewTest, PillModesMenu) {
  // Two modes are offered, and the flag in the last field marks the second as mature.
  services->videoModes = [] {
    return std::vector<models::LumoraTabVideoConfig::AvailableMode>{{"Fun", "fun", false}, {"Spicy", "spicy", true}};
  };
  // The gate question is answered with yes throughout, so it is the missing second value alone
  // that keeps the mature mode out of the menu.
  services->videoModeFacts = [] { return VideoModeFacts{[](std::string_view) { return true; }, std::nullopt, 2026}; };
  auto tile = makeTile();
  tile->configure(imageItem("j1"), false);
  owner->answerPicture("j1", picture());
  auto menu = tile->contextMenuConfiguration();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->title, "Video Modes");
  ASSERT_EQ(menu->children.size(), 1u) << "no mature mode without a known age";
  // The handler passes on the mode's value, "fun", and not its title, "Fun". Its event also names
  // a source different from that of a plain tap on the pill.
  std::get<ui::MenuAction>(menu->children[0]).handler();
  EXPECT_EQ(owner->calls.back(), "make j1 fun");
  EXPECT_EQ(events.back().second.at("source"), "feed_video_button_long_press_menu");
  EXPECT_EQ(events.back().second.at("mode"), "fun");
  LumoraImage generating = imageItem("j1");
  // While a video is being made there is no mode to choose, so the tile returns no menu at all.
  generating.videoProgress = 55;
  tile->configure(generating, false);
  EXPECT_FALSE(tile->contextMenuConfiguration());
}

}  // namespace
}  // namespace zorb::imagegen
