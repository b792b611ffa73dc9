#include "app/imagegen/feed/demo_video_wall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/imagegen/feed/demo_video_tiles.h"
#include "app/imagegen/feed/lumora_animated_backgrounds.h"
#include "app/imagegen/feed/lumora_feed_screen_view.h"
#include "platform/media/media_reader.h"
#include "platform/media/video_frame_stream.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/box_blur.h"
#include "platform/ui/render/damage_tracker.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/image_view.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> nine() {
  std::vector<std::string> urls;
  for (int i = 0; i < 9; ++i) urls.push_back("v" + std::to_string(i));
  return urls;
}

// How many frames of the next `seconds` would draw anything new: the
// window is sketched every 5 ms and each sketch that differs from the one
// before counts.
int framesDrawn(ui::TestApp& app, double seconds) {
  ui::DamageTracker damage;
  const std::vector<const ui::View*> windows{&app.window()};
  const ui::PixelRect pixels{0, 0, 400, 400};
  damage.update(windows, {.scale = 1}, pixels);
  int frames = 0;
  for (double t = 0; t < seconds - 1e-9; t += 0.005) {
    app.advance(0.005);
    if (!damage.update(windows, {.scale = 1}, pixels).isEmpty()) ++frames;
  }
  return frames;
}

TEST(DemoVideoWallTest, RowsAreEmptyUntilStartedThenMoveUpEverySixSecondsOnce) {
  ui::ManualTimeline timeline;
  DemoVideoWall wall(timeline, nine());
  std::vector<bool> changes;
  wall.setOnChange([&](bool animated) { changes.push_back(animated); });
  EXPECT_TRUE(wall.rows()[0].empty());

  wall.setShouldAnimate(true);
  wall.setShouldAnimate(true);
  EXPECT_EQ(wall.rows()[0], (std::vector<std::string>{"v0", "v1", "v2"}));
  EXPECT_EQ(wall.rows()[2], (std::vector<std::string>{"v6", "v7", "v8"}));
  timeline.advance(5.9);
  EXPECT_EQ(wall.arrangement(), 0);
  timeline.advance(0.1);
  EXPECT_EQ(wall.rows()[0], (std::vector<std::string>{"v3", "v4", "v5"}));
  EXPECT_EQ(wall.rows()[2], (std::vector<std::string>{"v0", "v1", "v2"}));
  timeline.advance(12);
  EXPECT_EQ(wall.arrangement(), 0);
  // The first arrangement comes without animation, every later one with.
  EXPECT_EQ(changes, (std::vector<bool>{false, true, true, true}));
}

TEST(DemoVideoWallTest, AStopFinishesTheCycleAtOnceExceptInItsFirstWait) {
  static const struct {
    double runFor;
    std::vector<int> afterStop;  // arrangements shown by the stop
    int endsAt;
  } cases[] = {
      {3, {}, 0},        // first wait: the rows stay
      {7, {2, 0}, 0},    // second wait: third, then first
      {13, {0}, 0},      // third wait: first
      {19, {}, 0},       // first wait of the next cycle
  };
  for (const auto& c : cases) {
    ui::ManualTimeline timeline;
    DemoVideoWall wall(timeline, nine());
    wall.setShouldAnimate(true);
    timeline.advance(c.runFor);
    std::vector<int> shown;
    wall.setOnChange([&](bool) { shown.push_back(wall.arrangement()); });
    wall.disappeared();
    EXPECT_EQ(shown, c.afterStop) << c.runFor;
    EXPECT_EQ(wall.arrangement(), c.endsAt) << c.runFor;
    EXPECT_FALSE(wall.isRunning());
    timeline.advance(30);
    EXPECT_EQ(shown, c.afterStop) << "nothing after the stop, " << c.runFor;
  }
}

TEST(DemoVideoWallTest, TheBuildsClipsAreFoundInTableOrderAndAMissingOneIsSkipped) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_EQ(urls.size(), 9u);
  EXPECT_EQ(fs::path(urls[1]).filename(), "Zorb-Video-2.MOV");
  auto reader = media::MediaReader::open(urls[3]);
  ASSERT_TRUE(reader.ok()) << urls[3];
  EXPECT_EQ((*reader)->info().width, 240);

  const foundation::testing::TempFolder made;
  const fs::path& folder = made.path();
  for (const char* name : {"Zorb-Video-9.mov", "Zorb-Video-1.mp4", "Zorb-Video-2.mov"}) std::ofstream(folder / name) << "x";
  const auto found = demoVideoURLs(folder);
  ASSERT_EQ(found.size(), 2u);  // the extension's case is part of the name
  EXPECT_EQ(fs::path(found[0]).filename(), "Zorb-Video-1.mp4");
  EXPECT_EQ(fs::path(found[1]).filename(), "Zorb-Video-9.mov");
}

TEST(DemoClipPlayerTest, PlaysOnceToTheEndAndStartsOverWhenAskedAgainWhileNotPlaying) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_FALSE(urls.empty());
  DemoClipPlayer player(urls[0]);
  ASSERT_TRUE(player.frame(0));
  EXPECT_FALSE(player.hasStarted());

  player.update(true, 10);
  EXPECT_NEAR(player.duration(), 2, 0.05);
  EXPECT_TRUE(player.isPlaying(10.5));
  EXPECT_NEAR(player.currentTime(10.5), 0.5, 1e-9);
  player.update(true, 11);  // playing: nothing changes
  EXPECT_EQ(player.playCount(), 1);
  EXPECT_NEAR(player.currentTime(11), 1, 1e-9);
  // At the end it stays there, paused; a sliver of a millisecond short of
  // it (what the clock's sums leave) counts as the end.
  EXPECT_TRUE(player.isPlaying(10 + player.duration() - 0.01));
  EXPECT_FALSE(player.isPlaying(10 + player.duration() - 1e-12));
  EXPECT_FALSE(player.isPlaying(13));
  EXPECT_NEAR(player.currentTime(20), 2, 0.05);
  player.update(true, 20);
  EXPECT_EQ(player.playCount(), 2);
  EXPECT_NEAR(player.currentTime(20.25), 0.25, 1e-9);
  // Paused midway, then asked again: from the start.
  player.update(false, 20.5);
  EXPECT_NEAR(player.currentTime(30), 0.5, 1e-9);
  player.update(true, 30);
  EXPECT_NEAR(player.currentTime(30), 0, 1e-9);

  DemoClipPlayer missing("/nowhere/Zorb-Video-1.mp4");
  EXPECT_FALSE(missing.frame(0));
}

// Two players of one clip started together show the same pictures as they
// go; a clip played to its end keeps its last picture and lets its decoder
// go.
TEST(DemoClipPlayerTest, PlayersOfOneClipShowItsPicturesInStepAndHoldNoDecoderOnceItEnded) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_FALSE(urls.empty());
  const std::size_t open = DemoClipPlayer::decodersOpen();
  DemoClipPlayer first(urls[0]), second(urls[0]);
  first.update(true, 0);
  second.update(true, 0);
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), open + 2);
  std::optional<ui::Image> opening, last;
  int changes = 0;
  for (double t = 0; t <= 2.5; t += 1 / 30.0) {
    const auto a = first.frame(t);
    const auto b = second.frame(t);
    ASSERT_TRUE(a && b) << t;
    EXPECT_EQ(a->pixels()->rgba, b->pixels()->rgba) << t;
    if (!opening) opening = a;
    if (last && a->pixels()->rgba != last->pixels()->rgba) ++changes;
    last = a;
  }
  EXPECT_GT(changes, 30) << "the pictures move on as it plays";
  EXPECT_NE(last->pixels()->rgba, opening->pixels()->rgba);
  EXPECT_FALSE(first.isPlaying(2.5));
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), open) << "an ended clip holds no decoder";
  EXPECT_EQ(first.frame(3)->pixels()->rgba, last->pixels()->rgba) << "its last picture stays";
}

// A clip paused midway (its tile left the screen, or the wall was told not
// to play) starts over when it plays again, so it holds no decoder while
// it waits: it keeps showing the picture it stopped at, and playing again
// opens a decoder and shows the clip from its start.
TEST(DemoClipPlayerTest, APausedClipLetsItsDecoderGoKeepsItsPictureAndPlaysAgainFromTheStart) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_FALSE(urls.empty());
  const std::size_t open = DemoClipPlayer::decodersOpen();
  DemoClipPlayer player(urls[0]);
  player.update(true, 0);
  std::optional<ui::Image> opening;
  for (double t = 0; t <= 1; t += 1 / 30.0) {
    auto picture = player.frame(t);
    ASSERT_TRUE(picture) << t;
    if (!opening) opening = picture;
  }
  const auto stopped = player.frame(1);
  ASSERT_NE(stopped->pixels()->rgba, opening->pixels()->rgba) << "a second in, the clip has moved on";
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), open + 1);

  player.update(false, 1);
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), open) << "the paused clip let its decoder go";
  EXPECT_FALSE(player.isPlaying(5));
  EXPECT_EQ(player.frame(5)->pixels()->rgba, stopped->pixels()->rgba) << "the picture it stopped at stays";
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), open) << "showing it opens no decoder";

  // Played again, it shows what a clip started then shows, picture by picture.
  player.update(true, 10);
  DemoClipPlayer fresh(urls[0]);
  fresh.update(true, 10);
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), open + 2);
  for (double t = 10; t <= 11; t += 1 / 30.0) {
    const auto a = player.frame(t);
    const auto b = fresh.frame(t);
    ASSERT_TRUE(a && b) << t;
    EXPECT_EQ(a->pixels()->rgba, b->pixels()->rgba) << t;
  }
  EXPECT_EQ(player.playCount(), 2);
}

// A clip whose frames nobody asks for while it plays (its tile out of
// sight, where the wall's beat rests) lets its decoder go once its time
// runs out, and then shows the last picture, as one seen to the end does.
TEST(DemoClipPlayerTest, AClipPlayedOutOfSightLetsItsDecoderGoAtItsEndAndShowsItsLastPicture) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_FALSE(urls.empty());
  ui::ManualTimeline clock;
  const std::size_t open = DemoClipPlayer::decodersOpen();
  DemoClipPlayer unseen(urls[0], &clock), seen(urls[0]);
  unseen.update(true, clock.now());
  seen.update(true, clock.now());
  ASSERT_TRUE(unseen.frame(clock.now()));
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), open + 2);
  // The seen one is asked for every frame to its end; the other for none.
  std::optional<ui::Image> last;
  while (seen.isPlaying(clock.now())) {
    clock.advance(1 / 30.0);
    last = seen.frame(clock.now());
  }
  clock.advance(1 / 30.0);
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), open) << "the clip out of sight let its decoder go too";
  ASSERT_TRUE(last);
  EXPECT_EQ(unseen.frame(clock.now())->pixels()->rgba, last->pixels()->rgba);

  // Paused before its end, it lets its decoder go at once and nothing comes due later.
  unseen.update(true, clock.now());
  clock.advance(0.5);
  unseen.update(false, clock.now());
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), open);
  EXPECT_EQ(clock.pendingCount(), 0u);
}

// Out of sight a playing clip's time runs on without a decoder: seen
// again mid-way, it shows the picture a player seen all along shows then;
// seen again after its end, its last picture. One that starts playing
// unseen holds no decoder either.
TEST(DemoClipPlayerTest, AClipOutOfSightHoldsNoDecoderAndShowsThePictureDueWhenSeenAgain) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_FALSE(urls.empty());
  ui::ManualTimeline clock;
  const std::size_t open = DemoClipPlayer::decodersOpen();
  DemoClipPlayer hidden(urls[0], &clock), seen(urls[0]), late(urls[0], &clock);
  hidden.update(true, clock.now());
  seen.update(true, clock.now());
  ASSERT_TRUE(hidden.frame(clock.now()));
  hidden.setSeen(false);
  late.setSeen(false);
  late.update(true, clock.now());
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), open + 1) << "only the seen clip holds a decoder";
  for (int beat = 0; beat < 25; ++beat) {
    clock.advance(1 / 30.0);
    ASSERT_TRUE(seen.frame(clock.now()));
    EXPECT_TRUE(hidden.frame(clock.now()));
  }
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), open + 1) << "an unseen clip decoded";
  hidden.setSeen(true);
  EXPECT_EQ(hidden.frame(clock.now())->pixels()->rgba, seen.frame(clock.now())->pixels()->rgba);
  EXPECT_TRUE(hidden.isPlaying(clock.now()));

  // The late one, seen only after its end: its last picture, and no decoder.
  std::optional<ui::Image> last;
  while (seen.isPlaying(clock.now())) {
    clock.advance(1 / 30.0);
    last = seen.frame(clock.now());
    hidden.frame(clock.now());
  }
  clock.advance(1 / 30.0);
  late.setSeen(true);
  ASSERT_TRUE(last);
  EXPECT_EQ(late.frame(clock.now())->pixels()->rgba, last->pixels()->rgba);
  EXPECT_FALSE(late.isBehind());
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), open);
}

TEST(DemoClipPlayerTest, ATurningWallDecodesOnlyItsPlayingRowAndNoTileOutlivesItsArrangement) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_EQ(urls.size(), 9u);
  ui::TestApp app({.screen = {300, 300}, .safeArea = {}});
  auto redraw = std::make_shared<ui::ObservableObject>();
  auto wall = std::make_unique<DemoVideoWall>(app.clock(), urls);
  wall->setOnChange([redraw](bool) { redraw->objectWillChange(); });
  wall->setShouldAnimate(true);
  DemoVideoWall* shown = wall.get();
  const std::size_t firstFrames = DemoClipFirstFrames::decoded();
  app.setRoot(ui::nodes::Component([&shown, redraw](ui::BuildContext& ctx) {
    ctx.observe(redraw);
    return shown ? VideosView(*shown) : ui::nodes::EmptyNode();
  }));
  // Mid-way through each arrangement of four cycles: only the top row's
  // clips are decoded, and what the timeline still holds is the
  // arrangement's own. Each clip's first picture is decoded once: the
  // tiles of each new arrangement take theirs from the wall's view.
  app.advance(3);
  EXPECT_EQ(DemoClipFirstFrames::decoded(), firstFrames + 9);
  const std::size_t pending = app.clock().pendingCount();
  for (int arrangement = 1; arrangement < 12; ++arrangement) {
    app.advance(DemoVideoWall::kDuration);
    EXPECT_LE(DemoClipPlayer::decodersOpen(), 3u) << arrangement;
    EXPECT_LE(app.clock().pendingCount(), pending) << arrangement;
  }
  EXPECT_EQ(DemoClipFirstFrames::decoded(), firstFrames + 9) << "first pictures decoded again";
  // The wall gone, no decoder is left.
  shown = nullptr;
  redraw->objectWillChange();
  app.advance(0.1);
  wall.reset();
  EXPECT_EQ(DemoClipPlayer::decodersOpen(), 0u);
}

// A full-screen cover takes the wall's screen out of the window until it
// closes (the app's main screen is kept out of it while the sign-in screen
// shows, too), and the screen may be drawn again there, its wall turning on
// the window's clock. Its tiles whose clips played out of sight are not
// seen out of any window either: they open no decoder to catch up with
// their clips' time (each did, at a time of 0 out of the window's clock,
// and held it until the screen came back). Back in the window and in
// sight, the wall plays again.
TEST(DemoClipPlayerTest, TilesOutOfAnyWindowAreNotSeenAndHoldNoDecoder) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_EQ(urls.size(), 9u);
  ui::TestApp app({.screen = {300, 300}, .safeArea = {}});
  auto redraw = std::make_shared<ui::ObservableObject>();
  DemoVideoWall wall(app.clock(), urls);
  wall.setOnChange([redraw](bool) { redraw->objectWillChange(); });
  wall.setShouldAnimate(true);
  // The wall below the window's bottom while `away` (a feed scrolled on).
  bool away = false;
  ui::HostingController& screen = app.setRoot(ui::nodes::Component([&wall, &away, redraw](ui::BuildContext& ctx) {
    ctx.observe(redraw);
    return VideosView(wall).offset(0, away ? 1000 : 0);
  }));
  app.advance(3);
  ASSERT_GT(DemoClipPlayer::decodersOpen(), 0u) << "the top row does not play";
  // Out of sight through the wall's next turn, whose top row plays unseen.
  away = true;
  redraw->objectWillChange();
  app.advance(DemoVideoWall::kDuration);
  ASSERT_EQ(DemoClipPlayer::decodersOpen(), 0u);

  auto cover = std::make_shared<ui::ViewController>();
  cover->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
  screen.present(cover, false);
  ASSERT_EQ(screen.view()->window(), nullptr) << "the cover left the screen in the window";
  // Laid out there, as a screen out of the window may still be.
  redraw->objectWillChange();
  screen.view()->layoutIfNeeded();
  std::size_t mostOpen = 0;
  for (int step = 0; step < 2 * DemoVideoWall::kDuration * 10; ++step) {
    app.advance(0.1);
    screen.view()->layoutIfNeeded();
    mostOpen = std::max(mostOpen, DemoClipPlayer::decodersOpen());
  }
  EXPECT_EQ(mostOpen, 0u) << "decoders held out of the window";

  cover->dismiss(false);
  away = false;
  redraw->objectWillChange();
  std::size_t open = 0;
  for (int step = 0; step < 10 * DemoVideoWall::kDuration && open == 0; ++step) {
    app.advance(0.1);
    open = DemoClipPlayer::decodersOpen();
  }
  EXPECT_GT(open, 0u) << "the wall does not play once back";
}

TEST(DemoClipPlayerTest, TopRowTilesFlashAfterTheirDelayAndPlayWhileLowerRowsWait) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_EQ(urls.size(), 9u);
  ui::TestApp app({.screen = {300, 300}, .safeArea = {}});
  DemoVideoWall wall(app.clock(), urls);
  wall.setShouldAnimate(true);
  app.setRoot(ui::nodes::Component([&wall](ui::BuildContext&) { return VideosView(wall); }));
  const double start = app.clock().now();
  ASSERT_EQ(app.findAll(ui::byId("demoClip.flash")).size(), 9u);
  // When each tile's flash comes on and goes off, in steps of 10 ms.
  std::vector<double> on(9, -1), off(9, -1);
  for (int step = 0; step < 250; ++step) {
    app.advance(0.01);
    const auto flashes = app.findAll(ui::byId("demoClip.flash"));
    for (std::size_t i = 0; i < flashes.size(); ++i) {
      const bool lit = app.isVisible(*flashes[i]);
      if (lit && on[i] < 0) on[i] = app.clock().now() - start;
      if (!lit && on[i] >= 0 && off[i] < 0) off[i] = app.clock().now() - start;
    }
  }
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(on[i], 1.5 + 0.15 * static_cast<double>(i), 0.03) << i;
    EXPECT_NEAR(off[i] - on[i], 0.12, 0.03) << i;
  }
  for (std::size_t i = 3; i < 9; ++i) EXPECT_LT(on[i], 0) << "lower rows do not flash";
  // Tiles are square, two points apart.
  const ui::Rect first = app.frameInWindow(*app.findAll(ui::byId("demoClip"))[0]);
  const ui::Rect second = app.frameInWindow(*app.findAll(ui::byId("demoClip"))[1]);
  EXPECT_NEAR(first.width(), first.height(), 0.5);
  EXPECT_NEAR(second.minX() - first.maxX(), 2, 0.5);
}

// Until a clip plays only its first picture is read: the wall's lower rows,
// which wait, hold no frames of theirs.
TEST(DemoClipPlayerTest, AClipThatHasNotPlayedShowsItsFirstPictureWithoutReadingItsFrames) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_FALSE(urls.empty());
  DemoClipPlayer player(urls[0]);
  player.update(false, 0);
  const auto first = player.frame(0);
  ASSERT_TRUE(first);
  EXPECT_GT(first->size().width, 0);
  EXPECT_EQ(player.duration(), 0) << "its file was read for more than its first picture";
  player.update(true, 1);
  EXPECT_GT(player.duration(), 1);
  const auto playing = player.frame(1);
  ASSERT_TRUE(playing);
  EXPECT_EQ(playing->pixels()->rgba, first->pixels()->rgba) << "it starts on the picture it showed";
  EXPECT_FALSE(DemoClipPlayer("/nowhere/Zorb-Video-1.mp4").frame(0));
}

// The picture a tile shows, as its image view holds it.
const ui::PixelBuffer* tilePicture(ui::TestApp& app) {
  auto* view = dynamic_cast<ui::ImageView*>(app.find(ui::byType("ImageView")));
  return view && view->image() ? view->image()->pixels() : nullptr;
}

// A tile's pictures are the clip's own at tile size, byte for byte: the
// decoder's scaler writes them in the picture's byte order (R, G, B, A)
// and nothing swaps them after it: the first one a tile shows, and each
// one due while the clip plays.
TEST(DemoClipPlayerTest, ATilesPicturesAreTheClipsFramesAtTileSizeInTheirOwnColours) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_FALSE(urls.empty());
  auto stream = media::VideoFrameStream::open(urls[0]);
  ASSERT_TRUE(stream);
  // The clip's frames as the decoder gives them in B, G, R, A order.
  std::vector<media::DecodedFrame> frames;
  while (auto next = (*stream)->next({.maxWidth = 160, .maxHeight = 160})) {
    if (!*next) break;
    frames.push_back(std::move(**next));
  }
  ASSERT_GT(frames.size(), 30u);
  auto expectFrame = [&](const ui::PixelBuffer* shown, const media::DecodedFrame& frame) {
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, frame.width);
    ASSERT_EQ(shown->height, frame.height);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < frame.bgra.size(); i += 4) {
      const std::uint8_t* rgba = &shown->rgba[i];
      if (rgba[0] != frame.bgra[i + 2] || rgba[1] != frame.bgra[i + 1] || rgba[2] != frame.bgra[i] || rgba[3] != 255) {
        ++differing;
      }
    }
    EXPECT_EQ(differing, 0u) << "pixels unlike the clip's";
  };
  ui::TestApp app({.screen = {120, 120}, .safeArea = {}});
  app.setRoot(FlashingVideoView(urls[0], 0.1, kFlashingTileCornerRadius).aspectRatio(1, true));
  expectFrame(tilePicture(app), frames[0]);
  DemoClipPlayer player(urls[0]);
  player.update(true, 0);
  for (const std::size_t index : {std::size_t{0}, std::size_t{1}, std::size_t{17}, frames.size() - 1}) {
    SCOPED_TRACE(index);
    const auto picture = player.frame(static_cast<double>(index) / 30);
    ASSERT_TRUE(picture);
    expectFrame(picture->pixels(), frames[index]);
  }
}

// A tile's pictures are as large as the tile is in its window's pixels, no
// larger, up to the most a phone's tile shows: its first picture, and the
// ones it plays after the window's scale changed.
TEST(DemoClipPlayerTest, ATileDecodesItsClipAtTheSizeItsWindowDrawsItUpToAPhonesTile) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_FALSE(urls.empty());
  static const struct {
    double tile, scale;
    int side;
  } cases[] = {{100, 1, 100}, {100, 1.5, 150}, {100, 3, kDemoFrameSide}, {40, 3, 120}, {51.2, 1, 52}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tile << " points at " << c.scale);
    ui::TraitCollection traits;
    traits.displayScale = c.scale;
    ui::TestApp app({.screen = {c.tile, c.tile}, .safeArea = {}, .traits = traits});
    app.setRoot(FlashingVideoView(urls[0], 0.1, kFlashingTileCornerRadius).aspectRatio(1, true));
    const ui::PixelBuffer* first = tilePicture(app);
    ASSERT_TRUE(first);
    EXPECT_EQ(std::max(first->width, first->height), c.side);
  }
  // Playing, a window's new scale gives the pictures that follow its side.
  ui::TraitCollection traits;
  traits.displayScale = 3;
  ui::TestApp app({.screen = {100, 100}, .safeArea = {}, .traits = traits});
  app.setRoot(FlashingVideoView(urls[0], 0.1, kFlashingTileCornerRadius).aspectRatio(1, true));
  app.advance(0.5);
  ASSERT_TRUE(tilePicture(app));
  EXPECT_EQ(std::max(tilePicture(app)->width, tilePicture(app)->height), kDemoFrameSide);
  traits.displayScale = 1;
  app.window().setWindowTraits(traits);
  app.advance(0.2);
  ASSERT_TRUE(tilePicture(app));
  EXPECT_EQ(std::max(tilePicture(app)->width, tilePicture(app)->height), 100);
}

TEST(DemoClipPlayerTest, ATileDrawsFramesWhileItsClipPlaysAndNoneOnceItEndedOrCannotBeRead) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_FALSE(urls.empty());
  for (const std::string& path : {urls[0], std::string("/nowhere/Zorb-Video-1.mp4")}) {
    const bool readable = path == urls[0];
    ui::TestApp app({.screen = {200, 200}, .safeArea = {}});
    app.setRoot(FlashingVideoView(path, 0.1, kFlashingTileCornerRadius).aspectRatio(1, true));
    // The flash at 0.1 s, then the two-second clip.
    app.advance(1);
    if (readable) {
      // One frame for each of the clip's (30 a second), none in between.
      EXPECT_NEAR(framesDrawn(app, 0.5), 15, 1) << "frames while it plays";
    }
    app.advance(2);
    const auto ended = app.clock().timersRun();
    app.advance(2);
    EXPECT_EQ(app.clock().timersRun(), ended) << path;
    EXPECT_EQ(app.clock().pendingCount(), 0u) << path;
  }
}

// The app off the screen: the wall's playing tiles pause and the glow holds
// its hue, and nothing asks for a frame or a timer; back on the screen
// both go on.
TEST(DemoClipPlayerTest, AWallToldNotToPlayAndAGlowToldNotToMoveAskForNothingUntilToldAgain) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_EQ(urls.size(), 9u);
  ui::TestApp app({.screen = {360, 400}, .safeArea = {}});
  DemoVideoWall wall(app.clock(), urls);
  wall.setShouldAnimate(true);
  auto redraw = std::make_shared<ui::ObservableObject>();
  bool onScreen = true;
  app.setRoot(ui::nodes::Component([&](ui::BuildContext& ctx) {
    ctx.observe(redraw);
    return VideosView(wall, onScreen).frame(360, 360).overlay(LumoraAnimatedForeground(onScreen));
  }));
  app.advance(2.5);  // the top row flashed and plays
  ASSERT_GT(framesDrawn(app, 0.2), 4);

  onScreen = false;
  wall.setShouldAnimate(false);
  redraw->objectWillChange();
  app.advance(0.01);
  const std::uint64_t timers = app.clock().timersRun();
  EXPECT_EQ(framesDrawn(app, 1), 0) << "frames drawn off the screen";
  EXPECT_EQ(app.clock().timersRun(), timers) << "timers run off the screen";

  onScreen = true;
  wall.setShouldAnimate(true);
  redraw->objectWillChange();
  app.advance(0.01);
  EXPECT_NEAR(framesDrawn(app, 1), 30, 1) << "the glow turns again";
}

// The photo-grid card with its wall and glow, as the feed draws it.
ui::Node photoGridCard(DemoVideoWall& wall) {
  FeedStripLook look;
  look.kind = FeedStripLook::Kind::photoGridGate;
  look.videos = [&wall](std::shared_ptr<DemoWallBeat> beat) { return VideosView(wall, true, std::move(beat)); };
  return lumoraCameraRollView(look);
}

// The glow and the three staggered clips of the top row draw on one beat:
// the card draws 30 frames a second while all four move, not a set of
// frames for each at a phase of its own (some 80 a second here).
TEST(DemoWallBeatTest, TheCardsGlowAndPlayingTilesDrawOnOneBeatOfThirtyFramesASecond) {
  const auto urls = demoVideoURLs(ZORB_RESOURCES_DIR);
  ASSERT_EQ(urls.size(), 9u);
  ui::TestApp app({.screen = {400, 400}, .safeArea = {}});
  DemoVideoWall wall(app.clock(), urls);
  wall.setShouldAnimate(true);
  app.setRoot(ui::nodes::Component([&wall](ui::BuildContext&) { return photoGridCard(wall).frame(400, 400); }));
  // The top row's tiles start 1.62, 1.77 and 1.92 s in and play two seconds.
  app.advance(2.5);
  const auto tiles = app.findAll(ui::byId("demoClip"));
  ASSERT_EQ(tiles.size(), 9u);
  EXPECT_NEAR(framesDrawn(app, 1), 30, 1) << "frames in a second with the glow and three clips moving";
}

TEST(DemoWallBeatTest, ABeatRestsWhileNoneOfItsFollowersMovesAndRunsOnlyWhileItsViewIsSeen) {
  ui::TestApp app({.screen = {200, 200}, .safeArea = {}});
  auto beat = std::make_shared<DemoWallBeat>();
  bool moving = true;
  bool shown = true;
  auto redraw = std::make_shared<ui::ObservableObject>();
  app.setRoot(ui::nodes::Component([&](ui::BuildContext& ctx) {
    ctx.observe(redraw);
    auto dot = OnDemoWallBeat(
        beat, [](double now) { return ui::nodes::ColorNode(ui::Color::gray(std::fmod(now, 1.0))).frame(50, 50); },
        [&moving](double) { return moving; });
    return shown ? dot : dot.hidden();
  }));
  app.advance(0.1);
  const std::uint64_t before = beat->beats();
  app.advance(1);
  EXPECT_NEAR(static_cast<double>(beat->beats() - before), 30, 1);

  moving = false;
  redraw->objectWillChange();
  app.advance(0.1);
  EXPECT_FALSE(beat->isBeating());
  const std::uint64_t rested = beat->beats();
  app.advance(1);
  EXPECT_EQ(beat->beats(), rested) << "beats while nothing moves";

  moving = true;
  shown = false;
  redraw->objectWillChange();
  app.advance(0.1);
  const std::uint64_t hidden = beat->beats();
  app.advance(1);
  EXPECT_LE(beat->beats(), hidden + 1) << "beats while hidden";

  shown = true;
  redraw->objectWillChange();
  app.advance(0.1);
  const std::uint64_t back = beat->beats();
  app.advance(1);
  EXPECT_NEAR(static_cast<double>(beat->beats() - back), 30, 1);
}

// The Lumora card's glow on its black background, 360 by 300 points.
ui::Node glowCard() {
  return ui::nodes::ColorNode(ui::Color::clear())
      .frame(360, 300)
      .background(LumoraAnimatedBackground())
      .overlay(LumoraAnimatedForeground());
}

TEST(LumoraAnimatedBackgroundsTest, TheGlowsHueWaitsHalfASecondThenTurnsOnceEveryFiveSeconds) {
  static const struct {
    double since;
    double radians;
  } cases[] = {{0, 0}, {0.5, 0}, {3, 3.14159265358979}, {5.5, 0}, {6.75, 3.14159265358979 / 2}};
  for (const auto& c : cases) EXPECT_NEAR(lumoraGlowHueRotation(c.since), c.radians, 1e-9) << c.since;
}

TEST(LumoraAnimatedBackgroundsTest, TheGlowSitsOnTheBottomCornersAndNothingShowsOutsideTheRoundedCard) {
  ui::TestApp app({.screen = {360, 300}, .safeArea = {}});
  app.setRoot(glowCard());
  app.advance(0.2);
  const foundation::testing::TempFolder folder;
  const fs::path file = folder / "lumora-glow.png";
  ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), file, {.scale = 1, .background = ui::Color::white()}));
  auto drawn = ui::readImageFile(file);
  ASSERT_TRUE(drawn.ok());
  const ui::PixelBuffer& px = *drawn->pixels();
  // Outside the 32-point corner: the white page.
  EXPECT_EQ(px.at(1, 1), (ui::PixelBuffer::Pixel{255, 255, 255, 255}));
  EXPECT_EQ(px.at(358, 298), (ui::PixelBuffer::Pixel{255, 255, 255, 255}));
  // Inside: black lifted by the glow, most towards the bottom, purple on
  // the leading side and green on the trailing one; the top stays dark.
  const auto bottomLeading = px.at(30, 290);
  const auto bottomTrailing = px.at(330, 290);
  const auto top = px.at(180, 10);
  EXPECT_GT(bottomLeading[2], bottomLeading[1]);
  EXPECT_GT(bottomTrailing[1], bottomTrailing[0]);
  EXPECT_LT(top[0] + top[1] + top[2], 30);
  EXPECT_GT(px.at(180, 295)[2], top[2]);
}

// The glow's hue turns on every beat over the same three blurred shapes: a
// frame drawn from the bitmaps kept from the frame before blurs nothing
// again, and draws what drawing the card afresh at that hue draws.
TEST(LumoraAnimatedBackgroundsTest, AStepOfTheGlowsHueBlursNothingAgainAndDrawsWhatAFreshDrawDoes) {
  ui::TestApp app({.screen = {360, 300}, .safeArea = {}});
  app.setRoot(glowCard());
  const foundation::testing::TempFolder folder;
  auto draw = [&](bool reusesBitmaps) {
    const fs::path file = folder / "card.png";
    EXPECT_TRUE(ui::ViewRenderer::writePng(app.window(), file,
                                           {.scale = 1, .background = ui::Color::white(), .reusesBitmaps = reusesBitmaps}));
    auto drawn = ui::readImageFile(file);
    EXPECT_TRUE(drawn.ok());
    return drawn.ok() ? *drawn->pixels() : ui::PixelBuffer{};
  };
  app.advance(1);
  ui::PixelBuffer before = draw(true);
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    app.advance(1.0 / DemoWallBeat::kFramesPerSecond);
    const std::uint64_t blurred = ui::gaussianBlurredPixels();
    const ui::PixelBuffer kept = draw(true);
    EXPECT_EQ(ui::gaussianBlurredPixels(), blurred) << "pixels blurred again for a new hue";
    const ui::PixelBuffer fresh = draw(false);
    EXPECT_GT(ui::gaussianBlurredPixels(), blurred) << "a fresh draw blurs its shapes";
    ASSERT_EQ(kept.rgba.size(), fresh.rgba.size());
    int most = 0;
    for (std::size_t i = 0; i < kept.rgba.size(); ++i) most = std::max(most, std::abs(kept.rgba[i] - fresh.rgba[i]));
    EXPECT_LE(most, 1) << "the kept frame differs from a fresh one";
    EXPECT_NE(kept.rgba, before.rgba) << "the hue did not turn";
    before = kept;
  }
}

TEST(LumoraAnimatedBackgroundsTest, EachFrameOfTheGlowDrawsOnlyTheBandAlongTheBottomThatItLights) {
  ui::TestApp app({.screen = {360, 300}, .safeArea = {}});
  app.setRoot(glowCard());
  app.advance(1);
  EXPECT_NEAR(framesDrawn(app, 1), 30, 1) << "30 frames a second";
  ui::DamageTracker damage;
  const std::vector<const ui::View*> windows{&app.window()};
  const ui::PixelRect pixels{0, 0, 360, 300};
  damage.update(windows, {.scale = 1}, pixels);
  app.advance(0.5);
  const ui::DamageTracker::Damage d = damage.update(windows, {.scale = 1}, pixels);
  ASSERT_FALSE(d.full);
  ASSERT_FALSE(d.rects.empty()) << "the hue turned";
  // The band (the purple circle's radius and its blur's spread, 125
  // points) and what the blurs in it read above it: the upper half of the
  // card is not drawn again.
  for (const ui::PixelRect& r : d.rects) EXPECT_GE(r.y0, 300 - 125 - 45) << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
}

}  // namespace
}  // namespace zorb::imagegen
