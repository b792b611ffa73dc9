// The clip share sheet's flows on virtual time: the trim bar and the play
// head, what discards a rendered clip, Save with and without a render to
// reuse, the export sheet's events and closing.
#include "app/companions/screens/character_share_sheet_model.h"

#include "app/companions/screens/character_share_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/json_document.h"
#include "platform/runtime/clock.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::companions {
namespace {

using ShareState = AnimationReviewController::ShareState;

// A captioner the export is handed; the render below never calls it.
struct BurnsNothing : ClipCaptioner {
  runtime::Task<Result<void>> burn(std::filesystem::path, std::function<void(float)>) override { co_return Result<void>(); }
};

// Stands in for everything the sheet's model calls. Each service is a lambda that reads or writes
// a field of the fixture, and those with an effect worth ordering add a line to calls, so a test
// can compare the exact sequence. The state fields are read at the time of the call, which lets a
// test change them after the model is built.
class ShareSheetTest : public ::testing::Test {
 protected:
  // The lambdas capture the fixture, so a model made from them must not be used after it is gone.
  // Passing false only reports that there is no review controller; the other services stay in
  // place.
  CharacterShareSheetServices services(bool withReview = true) {
    CharacterShareSheetServices s;
    s.loop = &loop;
    s.hasReviewController = withReview;
    s.shareState = [this] { return state; };
    s.speechRange = [this] { return range; };
    // Cutting the printed numbers to four characters leaves two decimals: 0.3 is recorded as 0.30.
    s.setTrim = [this](double a, double b) { calls.push_back("trim " + std::to_string(a).substr(0, 4) + " " + std::to_string(b).substr(0, 4)); };
    s.pauseReview = [this] { calls.push_back("pause"); };
    // Takes two seconds of virtual time, so a test can look at the sheet while a render is under
    // way. When renders is false it returns no file and leaves the state at videoPreparing, as the
    // ready state is set only after that check.
    s.exportVideo = [this](std::shared_ptr<ClipCaptioner> captioner) -> runtime::Task<std::optional<std::filesystem::path>> {
      calls.push_back(captioner ? "render captioned" : "render");
      state = ShareState::videoPreparing;
      co_await runtime::sleep(std::chrono::seconds(2));
      if (!renders) co_return std::nullopt;
      state = ShareState::videoReady;
      // The counter gives each render its own name, so seeing clip-1 again after a second Save
      // proves that the clip was reused.
      co_return std::filesystem::path("/tmp/clip-" + std::to_string(++rendered) + ".mp4");
    };
    s.restoreReviewAfterExport = [this] { calls.push_back("restore"); };
    s.endReview = [this]() -> runtime::Task<void> {
      calls.push_back("end review");
      co_return;
    };
    s.exportUserAudio = [this] { return storedMic; };
    s.setExportUserAudio = [this](bool on) { storedMic = on; };
    s.trimmedSeconds = [this] { return seconds; };
    s.stopAudio = [this] { calls.push_back("stop audio"); };
    s.setUserVolume = [this](float v) { volume = v; };
    s.capturePreview = [this]() -> std::optional<ui::Image> {
      if (!canCapture) return std::nullopt;
      return ui::Image::named("frame", {390, 844});
    };
    s.toggleCaptions = [this] { captionsOn = !captionsOn; };
    s.makeCaptioner = [this](double) -> runtime::Task<std::shared_ptr<ClipCaptioner>> {
      // With captions off the captioner is null, which exportVideo records as a plain render.
      co_return captionsOn ? std::make_shared<BurnsNothing>() : nullptr;
    };
    // The result tells whether the audio session could be switched; false leads to the logged
    // failure in the closing test.
    s.setCallAudioSession = [this] { return sessionSwitches; };
    s.startVoiceSession = [this] { calls.push_back("start call"); };
    s.companionId = [] { return std::optional<std::string>("mirel"); };
    s.analytics = [this](const std::string& name, const telemetry::AnalyticsProperties& p) {
      events.push_back({name, p});
    };
    s.logError = [this](const std::string& line) { calls.push_back("log " + line); };
    s.resumePlayback = [this] { calls.push_back("resume"); };
    s.seekReview = [this](double p) { calls.push_back("seek " + std::to_string(p).substr(0, 4)); };
    s.updateVisibleCaption = [this](double p) { captionAt = p; };
    s.setUpAudio = [this]() -> Result<void> {
      if (audioFails) return Error("audio", "no output device");
      return Result<void>();
    };
    return s;
  }

  // Runs a task on the virtual loop and expects it to finish within five seconds, well over the
  // two that a render takes. The assertion leaves only this helper, so a calling test goes on
  // after a failure.
  void run(runtime::Task<void> task) {
    auto handle = runtime::spawn(loop, std::move(task));
    loop.advance(std::chrono::seconds(5));
    ASSERT_TRUE(handle.isDone());
  }

  // The loop holds on to the clock, so the clock has to be declared before it.
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  ShareState state = ShareState::review;
  std::optional<std::pair<double, double>> range = std::pair{0.2, 0.9};
  bool storedMic = true, canCapture = true, renders = true, captionsOn = false, sessionSwitches = true,
       audioFails = false;
  // Starts at -1, outside the range of positions, so a test can tell that the caption update was
  // really called. The volume below starts the same way.
  double captionAt = -1;
  float volume = -1;
  double seconds = 12.5;
  int rendered = 0;
  std::vector<std::string> calls;
  std::vector<std::pair<std::string, telemetry::AnalyticsProperties>> events;
};

// Opening applies the speech range to the trim. If that already changes the end, it uses up the
// one end change that leaves the play head alone. With 0.2 to 0.9 the user's 0.7 therefore moves
// the head; with 0.2 to 1.0 the end was not changed on opening, so the head stays at 0.2.
TEST_F(ShareSheetTest, TheFirstEndChangeKeepsThePlayHeadAndLaterOnesMoveIt) {
  static const struct {
    std::optional<std::pair<double, double>> range;
    double afterOpen;
    double afterUserEnd;  // the play head after the user moves the end to 0.7
  } cases[] = {
      {std::pair{0.2, 0.9}, 0.2, 0.7},  // opening moved the end: the user's move is a later one
      {std::pair{0.2, 1.0}, 0.2, 0.2},  // opening left the end: the user's first move keeps the head
      {std::nullopt, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    range = c.range;
    CharacterShareSheetModel sheet(services());
    sheet.open();
    EXPECT_DOUBLE_EQ(sheet.currentPosition(), c.afterOpen);
    sheet.trimEndChanged(0.7);
    EXPECT_DOUBLE_EQ(sheet.currentPosition(), c.afterUserEnd);
    sheet.trimStartChanged(0.3);
    EXPECT_DOUBLE_EQ(sheet.currentPosition(), 0.3) << "a start change always moves the head";
  }
}

// The switch writes the new value through to the stored setting and mutes or restores the user's
// voice in the preview: 1 when on, 0 when off.
TEST_F(ShareSheetTest, TheMicrophoneChoiceFollowsTheStoredSettingAndSetsTheVolume) {
  CharacterShareSheetModel sheet(services());
  sheet.open();
  EXPECT_TRUE(sheet.exportUserMic());
  EXPECT_EQ(volume, 1.0f);
  sheet.microphoneToggled();
  EXPECT_FALSE(storedMic);
  EXPECT_EQ(volume, 0.0f);
}

TEST_F(ShareSheetTest, SaveRendersOnceAndReusesTheClipUntilTrimOrCaptionsChange) {
  CharacterShareSheetModel sheet(services());
  sheet.open();
  // Drops what opening recorded, so the exact comparison below covers the Save alone.
  calls.clear();
  run(sheet.save());
  ASSERT_TRUE(sheet.preparedVideo());
  EXPECT_EQ(sheet.preparedVideo()->url, "/tmp/clip-1.mp4");
  // Sound and review are stopped before the render starts; the order is part of the check.
  EXPECT_EQ(calls, (std::vector<std::string>{"stop audio", "pause", "render"}));
  EXPECT_TRUE(sheet.isLoading()) << "until the export sheet shows";
  EXPECT_FALSE(sheet.isBusy()) << "the render is ready: the button reads Save again";
  sheet.exportSheetAppeared();
  EXPECT_TRUE(sheet.isSharing());
  EXPECT_FALSE(sheet.isLoading());
  // Dismissal clears the prepared video, which is what presents the export sheet, but the rendered
  // file is kept for the next Save.
  sheet.exportSheetDismissed();
  EXPECT_FALSE(sheet.preparedVideo());

  // The microphone keeps the clip; Save reopens it without rendering.
  sheet.microphoneToggled();
  calls.clear();
  run(sheet.save());
  // The count matches the whole string, so it would not see a captioned render. The unchanged
  // clip-1 name below covers that.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "render"), 0);
  EXPECT_EQ(sheet.preparedVideo()->url, "/tmp/clip-1.mp4");
  sheet.exportSheetDismissed();

  // Captions discard it: the next Save renders again, captioned.
  sheet.captionsToggled();
  EXPECT_FALSE(sheet.videoURL());
  calls.clear();
  run(sheet.save());
  // Turning captions on makes the captioner non-null, which shows up in the recorded line.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "render captioned"), 1);
  sheet.exportSheetDismissed();

  // So does the trim.
  sheet.trimStartChanged(0.4);
  EXPECT_FALSE(sheet.videoURL());
  // The identifier belongs to the discarded clip, so it has to go together with the URL.
  EXPECT_FALSE(sheet.localVideoIdentifier);
}

// Each case makes a different need of the Save fail: the review controller, the preview image or
// the rendered file. In all of them the loading state must end, or the sheet would be stuck
// waiting for an export sheet that does not come.
TEST_F(ShareSheetTest, ASaveWithoutVideoOrPreviewReturnsToIdleWithoutTheExportSheet) {
  static const struct {
    const char* name;
    bool review, capture, renders;
  } cases[] = {{"no review controller", false, true, true},
               {"no preview", true, false, true},
               {"no file", true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    canCapture = c.capture;
    renders = c.renders;
    CharacterShareSheetModel sheet(services(c.review));
    sheet.open();
    run(sheet.save());
    EXPECT_FALSE(sheet.preparedVideo());
    EXPECT_FALSE(sheet.isLoading());
  }
}

TEST_F(ShareSheetTest, TheExportSheetReportsItsDurationAndCloseRestartsTheCall) {
  static const struct {
    bool review;
    double seconds;
    telemetry::AnalyticsValue expected;
  } cases[] = {{true, 12.5, 12.5}, {true, -1, -1.0}, {false, 0, std::int64_t{0}}};
  // The length is passed on as it comes, even -1. Without a review controller the event carries an
  // integer zero, not a floating-point one, so the expected value is typed explicitly.
  for (const auto& c : cases) {
    events.clear();
    seconds = c.seconds;
    CharacterShareSheetModel sheet(services(c.review));
    sheet.exportSheetAppeared();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "avatar_share_to_sheet_opened");
    EXPECT_EQ(events[0].second.at("duration"), c.expected);
    EXPECT_EQ(events[0].second.at("avatar_id"), telemetry::AnalyticsValue(std::string("mirel")));
  }

  // The session switch fails here, yet the call must still start. The failure is only logged,
  // after the review has ended and the audio has stopped.
  sessionSwitches = false;
  CharacterShareSheetModel sheet(services());
  calls.clear();
  events.clear();
  run(sheet.close());
  EXPECT_EQ(calls, (std::vector<std::string>{"end review", "stop audio", "log Failed to set audio session category",
                                             "start call"}));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "voice_mode_start_call");
}

// The drawn sheet over a real trim bar: the bar's moves reach the review,
// Save presents the export sheet and hides the controls, closing it brings
// them back.
class ShareSheetViewTest : public ShareSheetTest {
 protected:
  // Builds the view's parts with a real trim bar on the same loop as the model. The export sheet
  // is replaced by a button that names the file and calls dismiss when tapped, so a test can both
  // recognise the presented clip and close the sheet.
  CharacterShareSheetParts parts(CharacterShareSheetServices s) {
    CharacterShareSheetParts p;
    p.model = std::make_shared<CharacterShareSheetModel>(std::move(s));
    p.trimBar = std::make_shared<voice::PlaybackControlsViewModel>(loop, std::nullopt, nullptr);
    p.waveform = std::vector<float>(40, 0.5f);
    p.loop = &loop;
    p.dismiss = [this] { calls.push_back("dismiss"); };
    p.exportSheet = [](const CharacterShareSheetModel::PreparedVideo& video, std::function<void()> dismiss) {
      return ui::nodes::Button(ui::nodes::Text("Done " + video.url.filename().string()), dismiss);
    };
    return p;
  }
};

TEST_F(ShareSheetViewTest, TheTrimBarDrivesTheReviewAndSavePresentsTheExportSheet) {
  ui::TestApp app({.loop = &loop});
  auto p = parts(services());
  // Copies of the shared pointers, kept so that the test can drive the bar and inspect the model
  // while the view uses the same objects.
  auto bar = p.trimBar;
  auto model = p.model;
  app.setRoot(CharacterShareSheet(p));
  app.layout();
  EXPECT_DOUBLE_EQ(bar->start.value(), 0.2) << "the bar takes the speech's range";
  EXPECT_DOUBLE_EQ(bar->end.value(), 0.9);
  // Audio is set up some time after the first layout, not during it; 0.6 s later it is ready.
  EXPECT_FALSE(model->isAudioReady());
  app.advance(0.6);
  EXPECT_TRUE(model->isAudioReady());
  ASSERT_NE(app.find(ui::byId("trimBar")), nullptr);
  ASSERT_NE(app.find(ui::byId("captionsSwitch")), nullptr);
  calls.clear();

  // The bar's values are sent as its own controls would send them. What the review receives is
  // read back from calls.
  bar->isPlaying.send(true);
  bar->currentPosition.send(0.5);  // playback moving the head: only the caption follows
  EXPECT_DOUBLE_EQ(captionAt, 0.5);
  bar->isDragging.send(true);
  bar->currentPosition.send(0.6);  // the user scrubs: playback pauses, the review seeks
  bar->isDragging.send(false);
  EXPECT_FALSE(bar->isPlaying.value());
  // Playing gives resume, and the drag gives the rest. The 0.5 sent during playback leaves no
  // seek, since seeking there would make the review chase its own play head.
  EXPECT_EQ(calls, (std::vector<std::string>{"resume", "pause", "stop audio", "seek 0.60"}));
  calls.clear();
  bar->start.send(0.3);
  EXPECT_DOUBLE_EQ(model->trimStart(), 0.3);
  EXPECT_DOUBLE_EQ(bar->currentPosition.value(), 0.3) << "a new start moves the head to it";
  // An exact match: moving the head to the new start causes neither a seek nor a pause, just one
  // trim carrying both ends.
  EXPECT_EQ(calls, (std::vector<std::string>{"trim 0.30 0.90"}));

  app.tap(*app.find(ui::byId("saveClipButton")));
  // Half a second falls inside the two-second render, so the button must still show the progress
  // text.
  app.advance(0.5);
  EXPECT_NE(app.find(ui::byText("Exporting...")), nullptr);
  bar->isPlaying.send(true);  // ignored while the Save runs
  // By now 3.5 s have passed since the tap, enough for the render to end and the export sheet to
  // appear.
  app.advance(3);
  ASSERT_NE(app.find(ui::byText("Done clip-1.mp4")), nullptr) << app.dump();
  EXPECT_TRUE(model->isSharing());
  EXPECT_EQ(app.find(ui::byId("trimBar")), nullptr) << "the controls hide behind the export sheet";
  // The play request sent during the Save must not have been held back and carried out afterwards.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "resume"), 0);
  app.tap(*app.find(ui::byText("Done clip-1.mp4")));
  app.advance(1);
  EXPECT_FALSE(model->isSharing());
  EXPECT_NE(app.find(ui::byId("trimBar")), nullptr);
  // The review is restored once the export sheet is gone, as the last recorded step.
  EXPECT_EQ(calls.back(), "restore");

  app.tap(*app.find(ui::byId("closeShareSheet")));
  app.advance(0.5);
  // Closing dismisses the sheet exactly once, and starting the call comes last.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "dismiss"), 1);
  EXPECT_EQ(calls.back(), "start call");
}

// The error text from the audio set-up must reach the log, and the sheet stays open with its audio
// marked as not ready.
TEST_F(ShareSheetViewTest, AFailedAudioSetUpIsLoggedAndLeavesTheControlsInert) {
  audioFails = true;
  ui::TestApp app({.loop = &loop});
  auto p = parts(services());
  app.setRoot(CharacterShareSheet(p));
  app.layout();
  app.advance(0.6);
  EXPECT_FALSE(p.model->isAudioReady());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "log Failed to setup character audio player: no output device"),
            calls.end());
  // Compared with the value before the tap rather than a fixed one, so the check does not depend
  // on the stored default.
  const bool micBefore = p.model->exportUserMic();
  app.tap(*app.find(ui::byId("microphoneSwitch")));
  app.advance(0.3);
  EXPECT_EQ(p.model->exportUserMic(), micBefore) << "the switches take no touches";
}

}  // namespace
}  // namespace zorb::companions
