/*
 * Tests for the trim bar's model, which holds the selection, the playhead and the playback state
 * of one clip as fractions and seconds. The fixture writes silent clips of a chosen length and
 * plays them on a virtual audio engine, so time passes only when a test advances the loop. The
 * tests load a clip, then drag or play it and compare the model's values with the player's.
 */
#include "app/voice/playback/playback_controls_view_model.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/json_document.h"
#include "tests/app/voice/playback/clip_fixture.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;

// Clock, loop and engine depend on each other in that order, so keep the declaration order. The
// models reach the engine through the fixture, and tests hold them in local variables that are
// gone before it is.
class PlaybackControlsViewModelTest : public ::testing::Test {
 protected:
  std::unique_ptr<PlaybackControlsViewModel> make(std::optional<foundation::Json> config = std::nullopt) {
    return std::make_unique<PlaybackControlsViewModel>(loop, config, [this](const std::filesystem::path& clip) {
      return std::unique_ptr<ClipPlayer>(MediaClipPlayer::make(engine, clip));
    });
  }
  // Files are named by whole seconds and an existing one is reused, so two lengths such as 60.2
  // and 60.7 would share a clip.
  std::filesystem::path clip(double seconds) { return testing::writeClip(dir.path(), seconds); }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  audio::AudioEngine engine{loop, audio::VirtualAudioDevices{}};
  foundation::testing::TempFolder dir;
};

TEST_F(PlaybackControlsViewModelTest, LoadingSetsTheDurationAndTheLimits) {
  // The limits are fractions of the clip. The rows fit a default limit of 135 seconds: 135 / 270 =
  // 0.5 and 135 / 60 = 2.25, while a configured 30 gives 30 / 60 = 0.5. The selection first ends
  // at the maximum, capped at 1, and the minimum is a tenth of that end.
  struct Case {
    const char* name;
    double seconds;
    std::optional<foundation::Json> config;
    double end, minimum, maximum;
  } cases[] = {
      {"long clip", 270, std::nullopt, 0.5, 0.05, 0.5},
      {"short clip", 60, std::nullopt, 1.0, 0.1, 2.25},
      {"config limit", 60, foundation::Json{{"voices", foundation::Json::array()}, {"personalities", foundation::Json::array()}, {"maxExportSeconds", 30}}, 0.5, 0.05, 0.5},
      {"config without the field", 270, foundation::Json{{"voices", foundation::Json::array()}, {"personalities", foundation::Json::array()}, {"voiceUrl", "wss://x"}}, 0.5, 0.05, 0.5},
      {"undecodable config", 270, foundation::Json("nonsense"), 0.5, 0.05, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = make(c.config);
    // Before loading there is no length to derive limits from, so the whole bar may be selected
    // and no minimum applies.
    EXPECT_EQ(model->waveform.value(), PlaybackControlsViewModel::placeholderWaveform());
    EXPECT_DOUBLE_EQ(model->maximumSelectionFraction(), 1);
    EXPECT_DOUBLE_EQ(model->minimumSelectionFraction(), 0);
    model->load(clip(c.seconds));
    EXPECT_NEAR(model->duration.value(), c.seconds, 0.01);
    EXPECT_NEAR(model->end.value(), c.end, 1e-3);
    EXPECT_DOUBLE_EQ(model->start.value(), 0);
    EXPECT_NEAR(model->minimumSelectionFraction(), c.minimum, 1e-3);
    EXPECT_NEAR(model->maximumSelectionFraction(), c.maximum, 1e-3);
  }
  EXPECT_EQ(PlaybackControlsViewModel::placeholderWaveform(),
            (std::vector<float>{1, .5, .5, .5, .5, 1, .5, .5, .5, .5, 1, .5, .5, .5, .5, 1}));
}

TEST_F(PlaybackControlsViewModelTest, GrabbersAndScrubbingKeepTheirLimits) {
  auto model = make();
  model->load(clip(270));
  // Replaces the waveform, sets start and end, and puts the playhead on the new start.
  model->setTrimRange({0.3F, 0.6F}, 0.5, 0.8);
  EXPECT_EQ(model->waveform.value(), (std::vector<float>{0.3F, 0.6F}));
  EXPECT_DOUBLE_EQ(model->currentPosition.value(), 0.5);
  EXPECT_DOUBLE_EQ(model->currentTime.value(), 0);  // no seek

  // The steps build on one another, each starting from the selection the previous one left, so
  // they cannot be reordered. For this 270-second clip the selection must stay between 0.05 and
  // 0.5 wide: with the end at 0.8, the start stops at 0.3 going left and at 0.75 going right.
  struct Step {
    const char* name;
    enum { startGrabber, endGrabber, playhead } what;
    // Dividing by the width of 100 gives the fraction, so 60 means 0.6. Values beyond the limits
    // are deliberate.
    double x;  // of a 100-point timeline
    double start, end, position;
  } steps[] = {
      {"start to the far left stops at the longest selection", Step::startGrabber, 0, 0.3, 0.8, 0.5},
      {"start right of the playhead takes it along", Step::startGrabber, 60, 0.6, 0.8, 0.6},
      {"start against the end keeps the shortest selection", Step::startGrabber, 79, 0.75, 0.8, 0.75},
      {"end past the clip stops at its end", Step::endGrabber, 100, 0.75, 1.0, 0.75},
      {"scrub inside the selection", Step::playhead, 95, 0.75, 1.0, 0.95},
      {"end left of the playhead takes it along", Step::endGrabber, 85, 0.75, 0.85, 0.85},
      {"scrub beyond the start pins to it", Step::playhead, 5, 0.75, 0.85, 0.75},
      {"scrub beyond the end pins to it", Step::playhead, 99, 0.75, 0.85, 0.85},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    switch (s.what) {
      case Step::startGrabber: model->dragStartHandle(s.x, 100); break;
      case Step::endGrabber: model->dragEndHandle(s.x, 100); break;
      case Step::playhead: model->dragPlayhead(s.x, 100); break;
    }
    EXPECT_TRUE(model->isDragging.value());
    EXPECT_NEAR(model->start.value(), s.start, 1e-9);
    EXPECT_NEAR(model->end.value(), s.end, 1e-9);
    EXPECT_NEAR(model->currentPosition.value(), s.position, 1e-9);
    model->endDrag();
  }
  // The playhead's seek lands on the player, on its time scale.
  EXPECT_NEAR(model->currentTime.value(), 0.85 * 270, 1.0 / 600);
  // 0.85 of 270 seconds is 229.5; the player's own time gets a wider margin than the model's.
  EXPECT_NEAR(model->player()->currentTime(), 0.85 * 270, 0.01);
}

TEST_F(PlaybackControlsViewModelTest, PlaybackPausesAtTheEndAndPlaysAgainFromTheStart) {
  auto model = make();
  model->load(clip(60));
  // This is narrower than the 0.1 minimum of a 60-second clip, so the test relies on the range
  // being taken as given, without the limits that apply to dragging.
  model->setTrimRange({1}, 0, 0.05);  // the first 3 seconds
  model->togglePlayback();
  EXPECT_TRUE(model->isPlaying.value());
  // The model learns the time in ticks, so it may trail the clock a little; hence the margin of
  // 0.15 seconds.
  loop.advance(1500ms);
  EXPECT_NEAR(model->currentTime.value(), 1.5, 0.15);
  EXPECT_NEAR(model->currentPosition.value(), model->currentTime.value() / 60, 1e-9);
  loop.advance(2s);
  EXPECT_FALSE(model->isPlaying.value());
  // The end is noticed on a tick at or after 3 seconds, so the position may overshoot it, by less
  // than 0.15 seconds or 0.0025 of the clip.
  EXPECT_GE(model->currentPosition.value(), 0.05);
  EXPECT_LT(model->currentPosition.value(), 0.05 + 0.15 / 60);
  EXPECT_FALSE(model->player()->isPlaying());
  model->togglePlayback();  // from the start again
  // The jump back happens within the toggle itself, before the loop runs again.
  EXPECT_DOUBLE_EQ(model->currentTime.value(), 0);
  loop.advance(500ms);
  EXPECT_NEAR(model->currentTime.value(), 0.5, 0.15);
  model->togglePlayback();
  EXPECT_FALSE(model->isPlaying.value());

  // While dragging, ticks move the time only.
  model->togglePlayback();
  // The drag is left open on purpose. Position 1 of 100 is 0.6 seconds into the clip, so a time
  // above 0.6 below shows playback going on from there while the playhead stays put.
  model->dragPlayhead(1, 100);
  const double held = model->currentPosition.value();
  loop.advance(300ms);
  EXPECT_DOUBLE_EQ(model->currentPosition.value(), held);
  EXPECT_GT(model->currentTime.value(), 0.6);
}

TEST_F(PlaybackControlsViewModelTest, UnplayableClipLeavesNoDurationAndFreeGrabbers) {
  auto model = make();
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(dir.path() / "junk.mp4") << "not a clip";
  model->load(dir.path() / "junk.mp4");
  // A player exists even for a file that cannot be played; the duration of 0 is what tells the
  // difference.
  EXPECT_TRUE(model->hasPlayer());
  EXPECT_DOUBLE_EQ(model->duration.value(), 0);
  model->dragEndHandle(0, 100);
  EXPECT_DOUBLE_EQ(model->end.value(), 0);  // no minimum gap
  // 250 on a 100-point timeline would be 2.5 and is clamped to 1.
  model->dragEndHandle(250, 100);
  EXPECT_DOUBLE_EQ(model->end.value(), 1);
  model->togglePlayback();
  // The flag follows the button and not the player's success, so it turns true although no time
  // will pass.
  EXPECT_TRUE(model->isPlaying.value());
  loop.advance(1s);
  EXPECT_DOUBLE_EQ(model->currentTime.value(), 0);  // no ticks
}

}  // namespace
}  // namespace zorb::voice
