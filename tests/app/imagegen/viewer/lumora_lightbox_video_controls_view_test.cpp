// The video controls over a stand-in lightbox: which controls show for each
// state of the model, what taps send, and touches beside the controls
// reaching the screen below.
#include "app/imagegen/viewer/lumora_lightbox_video_controls_view.h"

#include <gtest/gtest.h>

#include "app/ui/passthrough_hosting_controller.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/button.h"

namespace zorb::imagegen {
namespace {

// Each test sends values into model_, calls settle() and then looks views up by id. The controls
// hang over a screen-wide button, so a touch that the overlay lets through shows up in beneath_.
class VideoControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_ = LumoraLightboxVideoViewModel::make(loop_, &log_);
    auto screen = std::make_shared<ui::ViewController>();
    app_.setRoot(screen);
    auto under = std::make_shared<ui::Button>();
    under->setFrame(screen->view()->bounds());
    under->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { ++beneath_; });
    screen->view()->addSubview(under);
    overlay_ = std::make_shared<appui::PassthroughHostingViewController>(LumoraLightboxVideoControlsView(model_));
    screen->addChild(overlay_);
    screen->view()->addSubview(overlay_->viewShared());
    // The area spans y 100 to 620. The corner checks in the tests count from that 620 and from the
    // width of 390.
    overlay_->view()->setFrame({0, 100, 390, 520});  // the media area
    overlay_->didMoveToParent(screen.get());
    settle();
  }
  // The loop runs first so that values sent to the model are delivered. The views' clock then
  // moves by 1, which covers two of the waveform's half-second beats.
  void settle() {
    loop_.runUntilIdle();
    app_.advance(1);
  }
  // A view may still be in the tree while hidden, so finding it is not enough.
  bool shown(const std::string& id) {
    ui::View* v = app_.find(ui::byId(id));
    return v && app_.isVisible(*v);
  }
  // Ids are joined in the order of this list, not by position on screen, so the expected strings
  // must keep the same order.
  std::string present() {
    std::string s;
    for (const char* id : {"VideoToggle", "AudioTrack", "SpeakerOnButton", "speaker.slash"}) {
      if (shown(id)) s += std::string(s.empty() ? "" : " ") + id;
    }
    return s;
  }
  // A failed ASSERT leaves this helper but not the calling test, which goes on without the tap.
  void tap(const std::string& id) {
    ui::View* v = app_.find(ui::byId(id));
    ASSERT_NE(v, nullptr) << id;
    const ui::Rect f = app_.frameInWindow(*v);
    app_.tap({f.midX(), f.midY()});
    settle();
  }
  // With `file` the track "0" gets the path "/tmp/0.m4a". No such file is written, since these
  // tests look at the controls and do not check playback. Without it the track counts as still
  // awaited.
  static LocalAudio track(const char* id, bool file) {
    return file ? LocalAudio{id, std::string("/tmp/") + id + ".m4a"} : LocalAudio{id, std::nullopt};
  }

  // The order of these members matters: loop_ refers to clock_ and app_ to loop_, so each must be
  // built after, and destroyed before, the one it uses.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  ui::TestApp app_{{.loop = &loop_}};
  std::ostringstream log_;
  std::shared_ptr<LumoraLightboxVideoViewModel> model_;
  std::shared_ptr<appui::PassthroughHostingViewController> overlay_;
  int beneath_ = 0;
};

TEST_F(VideoControlsTest, ControlsFollowTheModel) {
  const struct {
    const char* name;
    bool hasVideo, showing, ownSound, speaker;
    std::vector<LocalAudio> tracks;
    const char* expected;
  } cases[] = {
      {"no video", false, false, false, true, {}, ""},
      {"a video shown as the picture", true, false, false, true, {track("0", true)}, "VideoToggle"},
      {"a video without tracks yet", true, true, false, true, {}, "VideoToggle"},
      {"tracks", true, true, false, true, {track("0", true), track("1", false)}, "VideoToggle AudioTrack SpeakerOnButton"},
      {"own sound: the speaker alone", true, true, true, true, {}, "VideoToggle SpeakerOnButton"},
      {"speaker off hides the chips", true, true, false, false, {track("0", true)},
       "VideoToggle SpeakerOnButton speaker.slash"},
  };
  // The cases share one model, so each sets all four flags and the track list, and nothing carries
  // over from the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model_->hasVideo.send(c.hasVideo);
    model_->isShowingVideo.send(c.showing);
    model_->videoIncludesAudio.send(c.ownSound);
    model_->speakerOn.send(c.speaker);
    // The flags are delivered before the tracks are sent because a change of videoIncludesAudio
    // makes the model rewrite localAudioURLs, which would otherwise replace the list of this case.
    settle();
    model_->localAudioURLs.send(c.tracks);
    settle();
    EXPECT_EQ(present(), c.expected);
  }
}

TEST_F(VideoControlsTest, ChipsReadFromTheTopDownAndTapsReachTheModel) {
  model_->hasVideo.send(true);
  model_->isShowingVideo.send(true);
  model_->localAudioURLs.send({track("a", true), track("b", true), track("c", true), track("d", true)});
  settle();
  std::vector<double> tops;
  // The ids run from the last track to the first. Since y grows downwards, rising tops mean that
  // "d" is the highest chip.
  for (const char* id : {"chip-d", "chip-c", "chip-b", "chip-a"}) {
    ASSERT_TRUE(shown(id)) << id;
    tops.push_back(app_.frameInWindow(*app_.find(ui::byId(id))).minY());
  }
  EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << "the last track on top";
  // The label is the track's place counted from one, not its id: "d" is fourth in the list and
  // reads "4".
  EXPECT_NE(app_.find(ui::byText("4"), app_.find(ui::byId("chip-d"))), nullptr);
  EXPECT_NE(app_.find(ui::byText("1"), app_.find(ui::byId("chip-a"))), nullptr);
  // The speaker button sits below the chips, in the media's bottom-right corner.
  const ui::Rect speaker = app_.frameInWindow(*app_.find(ui::byId("SpeakerOnButton")));
  EXPECT_GT(speaker.minY(), tops.back());
  // The right edge is expected at 378 and the bottom at 600, which is 12 and 20 inside the media
  // area, within one point.
  EXPECT_NEAR(speaker.maxX(), 390 - 12, 1);
  EXPECT_NEAR(speaker.maxY(), 620 - 20, 1);
  const ui::Rect toggle = app_.frameInWindow(*app_.find(ui::byId("VideoToggle")));
  EXPECT_NEAR(toggle.minX(), 12, 1);
  EXPECT_NEAR(toggle.maxY(), 620 - 20, 1);

  tap("image");
  EXPECT_FALSE(model_->isShowingVideo.value());
  tap("video");
  EXPECT_TRUE(model_->isShowingVideo.value());
  tap("chip-c");
  // The optional is checked with ASSERT because the next line dereferences it.
  ASSERT_TRUE(model_->selectedAudioURL.value());
  EXPECT_EQ(model_->selectedAudioURL.value()->id, "c");
  EXPECT_TRUE(shown("waveform"));
  tap("SpeakerOnButton");
  EXPECT_FALSE(model_->speakerOn.value());
  EXPECT_FALSE(shown("AudioTrack"));
  tap("SpeakerOnButton");
  EXPECT_TRUE(model_->speakerOn.value());

  // Beside the controls touches reach the lightbox.
  app_.tap({195, 300});
  // Both points lie inside the overlay's frame, this one at the height of the bottom controls but
  // between them. A count of exactly 2 also proves that none of the earlier taps on controls fell
  // through.
  app_.tap({100, 590});
  EXPECT_EQ(beneath_, 2);
}

TEST_F(VideoControlsTest, AnAwaitedTrackSpinsUntilItsFileArrives) {
  model_->hasVideo.send(true);
  model_->isShowingVideo.send(true);
  // Track "1" is listed without a file, so its chip can be tapped but has nothing to play yet.
  model_->updateAudioTracks({track("0", true), track("1", false)});
  settle();
  int asked = 0;
  auto sub = model_->loadMoreAudio.sink([&](std::monostate) { ++asked; });
  tap("chip-1");
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(shown("spinner"));
  EXPECT_FALSE(shown("waveform"));
  // The same ids come again, now with a file for "1". That ends the wait without a second tap.
  model_->updateAudioTracks({track("0", true), track("1", true)});
  settle();
  EXPECT_FALSE(shown("spinner"));
  EXPECT_TRUE(shown("waveform"));
}

// The selected chip's bars move every half second of the views' clock
// while they can be seen; scrolled out of sight (the lightbox's prompts
// read below its media) or in no window they ask for no frames and keep
// their heights, and they move again once back in sight.
TEST_F(VideoControlsTest, TheWaveformMovesOnlyWhileItCanBeSeen) {
  model_->hasVideo.send(true);
  model_->isShowingVideo.send(true);
  model_->localAudioURLs.send({track("0", true)});
  settle();
  tap("chip-0");
  ASSERT_TRUE(shown("waveform"));
  auto heights = [this] {
    std::vector<double> h;
    for (ui::View* bar : app_.findAll(ui::byId("bar"))) h.push_back(bar->bounds().height());
    return h;
  };
  // Compares the heights across two beats. If no bars are found both lists are empty and equal, so
  // the result is false, not a false success.
  auto moves = [&] {
    const auto before = heights();
    app_.advance(1);
    return heights() != before;
  };
  EXPECT_TRUE(moves());
  EXPECT_TRUE(moves());

  const ui::Rect media = overlay_->view()->frame();
  // Moving by -2000 puts the area at y -1900 to -1380, far above the window. In the second case
  // overlay_ keeps the view alive while it has no superview, so it can be added again.
  const struct {
    const char* name;
    std::function<void()> away, back;
  } cases[] = {
      {"scrolled out of sight", [&] { overlay_->view()->setFrame(media.offsetBy(0, -2000)); },
       [&] { overlay_->view()->setFrame(media); }},
      {"in no window", [&] { overlay_->view()->removeFromSuperview(); },
       [&] { app_.window().rootViewController()->view()->addSubview(overlay_->viewShared()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.away();
    app_.window().layoutIfNeeded();
    app_.advance(1);  // the beat due finds the bars out of sight
    const auto still = heights();
    const std::uint64_t before = app_.clock().timersRun();
    // Ten half-second beats would fall in this time, so a timer still running would raise the
    // count.
    app_.advance(5);
    EXPECT_EQ(app_.clock().timersRun(), before) << "the bars' beat still runs out of sight";
    EXPECT_EQ(heights(), still);
    c.back();
    app_.window().layoutIfNeeded();
    EXPECT_TRUE(moves()) << "back in sight the bars move again";
  }
}

TEST_F(VideoControlsTest, AChipTappedWhileTheSpeakerIsOffTurnsItOnAndSelects) {
  model_->hasVideo.send(true);
  model_->isShowingVideo.send(true);
  model_->localAudioURLs.send({track("0", true), track("1", true)});
  settle();
  // The chip's place is read while it is still laid out, because the tap below has to hit it after
  // the speaker has been switched off.
  ui::View* chip = app_.find(ui::byId("chip-1"));
  ASSERT_NE(chip, nullptr);
  const ui::Rect f = app_.frameInWindow(*chip);
  // There is no settle() between this and the tap, so the touch arrives before the change has run
  // its course. Settling first would hide the chips and leave nothing to hit.
  model_->speakerOn.send(false);  // the chips are still on their way out
  app_.tap({f.midX(), f.midY()});
  settle();
  EXPECT_TRUE(model_->speakerOn.value());
  ASSERT_TRUE(model_->selectedAudioURL.value());
  EXPECT_EQ(model_->selectedAudioURL.value()->id, "1");
}

}  // namespace
}  // namespace zorb::imagegen
