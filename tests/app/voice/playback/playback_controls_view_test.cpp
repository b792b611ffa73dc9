/*
 * Tests for the trim bar as drawn and touched. The first puts the model into several states and
 * checks where button, timeline, grabbers and playhead land in each look, and writes a picture of
 * each. The second drags and taps the real views and reads the outcome from the model. App and
 * model share one loop with a virtual clock, so advancing the app also moves the audio engine.
 */
#include "app/voice/playback/playback_controls_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/foundation/json_document.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/app/voice/playback/clip_fixture.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;

struct Look {
  const char* name;
  bool dark;
  ui::Size screen;
  bool tablet;
};
constexpr Look kLooks[] = {
    {"phone_light", false, {390, 844}, false},
    {"phone_dark", true, {390, 844}, false},
    {"tablet_light", false, {1024, 1366}, true},
    {"tablet_dark", true, {1024, 1366}, true},
};

// 48 bar heights between 0.2 and 1, computed from a sine so that the pictures are the same on
// every run.
std::vector<float> bars() {
  std::vector<float> v;
  for (int i = 0; i < 48; ++i) v.push_back(0.2F + 0.8F * static_cast<float>(std::fabs(std::sin(i * 0.4))));
  return v;
}

TEST(PlaybackControlsViewTest, StatesDrawWithGrabbersAndPlayheadInPlace) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  if (fonts) options.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  foundation::testing::TempFolder clips;
  const auto clip = testing::writeClip(clips.path(), 270);
  // `start`, `end` and `position` are applied only when `trimmed` is set. In "loaded" they
  // describe what loading itself chooses for a 270-second clip, namely the first half.
  struct Case {
    const char* name;
    bool trimmed, playing, enabled;
    double start, end, position;
  } cases[] = {
      {"loaded", false, false, true, 0, 0.5, 0},
      {"trimmed", true, false, true, 0.2, 0.6, 0.4},
      {"playing", true, true, true, 0.2, 0.6, 0.4},
      {"disabled", true, false, false, 0.2, 0.6, 0.4},
  };
  for (const auto& c : cases) {
    for (const auto& look : kLooks) {
      SCOPED_TRACE(std::string(c.name) + " " + look.name);
      // Every round gets its own clock, loop, engine, model and app, so nothing is carried over
      // from the previous state. Each is declared after what it depends on and is therefore
      // destroyed before it.
      runtime::VirtualClock clock;
      runtime::MainLoop loop(clock);
      audio::AudioEngine engine(loop, audio::VirtualAudioDevices{});
      PlaybackControlsViewModel model(loop, std::nullopt, [&engine](const std::filesystem::path& p) {
        return std::unique_ptr<ClipPlayer>(MediaClipPlayer::make(engine, p));
      });
      ui::TraitCollection traits = look.tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      if (look.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
      ui::TestApp app({.screen = look.screen, .traits = traits, .measurer = options.fonts, .loop = &loop});
      app.setRoot(VStack({PlaybackControlsView(model, clip, c.enabled).padding(ui::Edge::horizontal, 16)}));
      app.advance(0.5);
      // The test does not call load; the view was given the clip and has had it loaded by now.
      // This has to come before the trimming, because loading sets a selection of its own.
      ASSERT_NEAR(model.duration.value(), 270, 0.01);
      if (c.trimmed) {
        model.setTrimRange(bars(), c.start, c.end);
        // Setting the range leaves the playhead on the start, so it is scrubbed from there to its
        // spot: 0.4 becomes 400 on a timeline of 1000.
        model.dragPlayhead(c.position * 1000, 1000);
        model.endDrag();
      }
      if (c.playing) {
        model.togglePlayback();
        model.player()->pause();  // keep the picture still; the button shows playing
      }
      // Lets the view redraw after the model changed; the frames read below would otherwise be
      // those of the loaded state.
      app.advance(0.5);
      ASSERT_NE(app.find(ui::byId("playback.button")), nullptr);
      const ui::Rect button = app.frameInWindow(*app.find(ui::byId("playback.button")));
      const ui::Rect timeline = app.frameInWindow(*app.find(ui::byId("playback.timeline")));
      const ui::Rect startGrabber = app.frameInWindow(*app.find(ui::byId("playback.start")));
      const ui::Rect endGrabber = app.frameInWindow(*app.find(ui::byId("playback.end")));
      const ui::Rect playhead = app.frameInWindow(*app.find(ui::byId("playback.playhead")));
      EXPECT_NEAR(button.width(), 52, 0.5);
      EXPECT_NEAR(button.height(), 52, 0.5);
      EXPECT_NEAR(button.minX(), 16, 0.5);
      // On the 390-point phone the button spans 16 to 68, so the timeline starts at 82 and ends at
      // 374.
      EXPECT_NEAR(timeline.minX() - button.maxX(), 14, 1.0);
      EXPECT_NEAR(timeline.maxX(), look.screen.width - 16, 1.0);
      EXPECT_NEAR(timeline.height(), 52, 0.5);
      // The grabbers stand outside the selection, the playhead on its spot.
      const double origin = timeline.minX() + 28, W = timeline.width() - 56;
      // The selectable track leaves out 28 points at each end, which on the phone makes 236 points
      // starting at 110. A start of 0.2 puts the first grabber's right edge at 157.2, an end of
      // 0.6 puts the other's left edge at 251.6, and a position of 0.4 centres the playhead at
      // 204.4.
      EXPECT_NEAR(startGrabber.maxX(), origin + c.start * W, 1.0);
      EXPECT_NEAR(endGrabber.minX(), origin + c.end * W, 1.0);
      EXPECT_NEAR(startGrabber.width(), 32, 0.5);
      EXPECT_NEAR(playhead.midX(), origin + c.position * W, 1.0);
      // The playhead is taller than the 52-point timeline and sticks out of it.
      EXPECT_NEAR(playhead.height(), 60, 0.5);
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / (std::string("trim_bar_") + c.name + "_" + look.name + ".png"),
                                             options));
    }
  }
}

TEST(PlaybackControlsViewTest, DraggingTheGrabbersAndTheButtonDriveTheModel) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  audio::AudioEngine engine(loop, audio::VirtualAudioDevices{});
  foundation::testing::TempFolder clips;
  const auto clip = testing::writeClip(clips.path(), 60);
  PlaybackControlsViewModel model(loop, std::nullopt, [&engine](const std::filesystem::path& p) {
    return std::unique_ptr<ClipPlayer>(MediaClipPlayer::make(engine, p));
  });
  ui::TestApp app({.loop = &loop});
  app.setRoot(VStack({PlaybackControlsView(model, clip).padding(ui::Edge::horizontal, 16)}));
  app.advance(0.5);
  const ui::Rect timeline = app.frameInWindow(*app.find(ui::byId("playback.timeline")));
  // Converts fractions to points: a drag of W * 0.2 moves a grabber by a fifth of the clip.
  const double W = timeline.width() - 56;
  // The grabbers stand outside the selection, at the clip's ends at first.
  ASSERT_DOUBLE_EQ(model.start.value(), 0);
  // The finger lands 16 points left of the selection, so the extra 16 brings it to exactly 0.2.
  app.drag(*app.find(ui::byId("playback.start")), ui::Point{W * 0.2 + 16, 0});
  app.advance(0.5);
  EXPECT_NEAR(model.start.value(), 0.2, 0.01);
  // The mirror image: the finger starts 16 points right of the selection's end at 1.0 and has to
  // travel that much further left to reach 0.8.
  app.drag(*app.find(ui::byId("playback.end")), ui::Point{-W * 0.2 - 16, 0});
  app.advance(0.5);
  EXPECT_NEAR(model.end.value(), 0.8, 0.01);
  app.drag(*app.find(ui::byId("playback.start")), ui::Point{W * 0.1, 0});
  app.advance(0.5);
  // The touch is the grabber's centre, half its 32-point hit width outside
  // the selection: the start follows the finger from there.
  EXPECT_NEAR(model.start.value(), 0.2 + 0.1 - 16 / W, 0.01);
  EXPECT_FALSE(model.isDragging.value());
  // The playhead stood at 0 and was pushed along by the start grabber in both drags.
  EXPECT_NEAR(model.currentPosition.value(), model.start.value(), 1e-9);
  app.drag(*app.find(ui::byId("playback.end")), ui::Point{-W * 0.3, 0});
  app.advance(0.5);
  // The selection stays wider than the 0.1 minimum of a 60-second clip, so no limit interferes
  // with the expected value.
  EXPECT_NEAR(model.end.value(), 0.8 - 0.3 + 16 / W, 0.01);
  // A drag inside the selection scrubs.
  app.drag(*app.find(ui::byId("playback.selection")), ui::Point{W * 0.05, 0});
  app.advance(0.5);
  // The playhead was exactly on the start before this drag, so being strictly beyond it proves
  // that the scrub moved it.
  EXPECT_GT(model.currentPosition.value(), model.start.value());
  EXPECT_LE(model.currentPosition.value(), model.end.value());
  EXPECT_FALSE(model.isDragging.value());
  ASSERT_TRUE(app.tap(*app.find(ui::byId("playback.button"))));
  EXPECT_TRUE(model.isPlaying.value());
  app.advance(0.5);
  EXPECT_NE(app.find(ui::byId("playback.button")), nullptr);
  // The button is looked up again after the app has advanced, so the tap does not depend on a view
  // pointer from before the redraw.
  ASSERT_TRUE(app.tap(*app.find(ui::byId("playback.button"))));
  EXPECT_FALSE(model.isPlaying.value());
}

}  // namespace
}  // namespace zorb::voice
