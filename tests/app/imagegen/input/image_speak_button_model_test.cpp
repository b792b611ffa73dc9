// The hold-to-speak button's machine on virtual time, over the three
// microphone permission answers: taps lock, holds listen until release,
// missing permission asks for the sheet, the engine forces listening on and
// off, and the label follows the status and the connection.
#include "app/imagegen/input/image_speak_button_model.h"

#include <gtest/gtest.h>

#include "app/chat/user/voice_settings.h"
#include "tests/app/imagegen/input/image_input_fixture.h"

namespace zorb::imagegen {
namespace {

using testing::ImageInputWorld;
using Status = ImageModeTranscriptionStatus;
using Permission = voice::ZorbSpeechPermissionStatus;
using Label = ImageSpeakButtonModel::Label;

// The status lives in the fixture and not in the button, which reads and writes it through
// callbacks. Tests can therefore set a starting status directly and count haptics, mute calls and
// sheet requests without a view.
class ImageSpeakButtonModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counts requests to show the sheet; a false on the same channel is its closing and is
    // ignored. Subscribed before start() so that no request is missed.
    sheet_ = world_.engine->presentPermissionSheet.sink([this](bool b) {
      if (b) ++sheetRequests_;
    });
    button_.start();
  }
  // The callbacks capture the fixture, so they see its current members at each call and not a copy
  // from construction.
  ImageSpeakButtonServices services() {
    return {.loop = &world_.loop,
            .engine = world_.engine,
            .status = [this] { return status_; },
            .setStatus = [this](Status s) { status_ = s; },
            .tempStartDelay = 0.3,
            .haptic = [this] { ++haptics_; },
            .unmuted = [this] { ++unmuted_; },
            .muted = [this] { ++muted_; },
            .settings = &world_.settings(),
            .hideEducation = [this] { world_.showEducation.send(std::nullopt); },
            .event = [this](const std::string& name, const foundation::Json& p) { world_.events.push_back({name, p}); }};
  }
  // A press released after `seconds`.
  void press(double seconds) {
    // Whether this is a tap or a hold depends on the 0.3 s delay in services(): 0.1 and 0.2 are
    // released before it, 1.0 after it.
    button_.handlePressingChanged(true);
    world_.advance(seconds);
    button_.handlePressingChanged(false);
  }

  ImageInputWorld world_;
  Status status_ = Status::dormant;
  int haptics_ = 0, unmuted_ = 0, muted_ = 0, sheetRequests_ = 0;
  runtime::Cancellable sheet_;
  // Declared last because services() uses the members above; it is also destroyed first, while
  // they still exist.
  ImageSpeakButtonModel button_{services()};
};

TEST_F(ImageSpeakButtonModelTest, PressesOverEachPermission) {
  // One press: the permission and status before it, the seconds held, then the status after it and
  // the numbers of start events, stop events and sheet requests.
  struct Case {
    Permission permission;
    Status before;
    double held;
    Status after;
    int starts, stops, sheets;
  };
  const Case cases[] = {
      // A tap locks listening on; the stale temporary start does nothing.
      {Permission::granted, Status::dormant, 0.2, Status::transcriptionStartedLock, 1, 0, 0},
      // A hold listens from 0.3 s and stops at release.
      {Permission::granted, Status::dormant, 1.0, Status::dormant, 1, 1, 0},
      {Permission::granted, Status::transcriptionStartedLock, 0.2, Status::dormant, 0, 1, 0},
      {Permission::granted, Status::transcriptionStartedTemp, 1.0, Status::dormant, 0, 1, 0},
      // Without permission a tap asks for the sheet once; a hold at 0.3 s
      // and again at release.
      {Permission::undetermined, Status::dormant, 0.2, Status::dormant, 0, 0, 1},
      {Permission::undetermined, Status::dormant, 1.0, Status::dormant, 0, 0, 2},
      {Permission::denied, Status::dormant, 0.2, Status::dormant, 0, 0, 1},
      {Permission::denied, Status::transcriptionStartedLock, 0.2, Status::transcriptionStartedLock, 0, 0, 1},
  };
  // All rows run on the same button and world, so permission, status, events and sheet count are
  // set afresh for each row.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.permission) << " " << static_cast<int>(c.before) << " "
                                      << c.held);
    world_.micStatus = c.permission;
    status_ = c.before;
    world_.events.clear();
    sheetRequests_ = 0;
    press(c.held);
    // After a 0.2 s tap the delayed start is still to come at 0.3 s. The extra second lets it fall
    // due, so a wrong second start would show in the counts.
    world_.advance(1);
    EXPECT_EQ(status_, c.after);
    EXPECT_EQ(world_.eventsNamed("image_feed_start_transcribe"), static_cast<std::size_t>(c.starts));
    EXPECT_EQ(world_.eventsNamed("image_feed_stop_transcribe"), static_cast<std::size_t>(c.stops));
    EXPECT_EQ(sheetRequests_, c.sheets);
    EXPECT_FALSE(button_.isPressed());
    // A row that ends locked leaves the microphone on, which would leak into the next row.
    world_.engine->isMicOn.send(false);
  }
}

TEST_F(ImageSpeakButtonModelTest, HoldStartsTemporaryListeningAndReleasesTheScaleWhileHeld) {
  button_.handlePressingChanged(true);
  EXPECT_TRUE(button_.isPressed());
  EXPECT_EQ(world_.showEducation.value(), std::nullopt);
  // Just past the 0.3 s delay, with the finger still down.
  world_.advance(0.31);
  EXPECT_EQ(status_, Status::transcriptionStartedTemp);
  // The pressed look ends when listening begins, not when the finger lifts.
  EXPECT_FALSE(button_.isPressed());
  EXPECT_TRUE(world_.engine->isMicOn.value());
  EXPECT_EQ(world_.captures, 1);
  EXPECT_EQ(unmuted_, 1);
  button_.handlePressingChanged(false);
  EXPECT_EQ(status_, Status::dormant);
  EXPECT_FALSE(world_.engine->isMicOn.value());
  // The event reports the mute state from before the stop: the microphone was on, so the value is
  // false even though it is off by now.
  EXPECT_EQ(world_.events.back().properties["current_mute_value"], false);
  // One haptic for the start and one for the stop.
  EXPECT_EQ(haptics_, 2);
  EXPECT_EQ(muted_, 1);
}

TEST_F(ImageSpeakButtonModelTest, ALaterPressDropsTheEarlierTemporaryStart) {
  button_.handlePressingChanged(true);
  world_.advance(0.1);
  button_.handlePressingChanged(false);  // locked
  button_.handlePressingChanged(true);   // second press while listening
  // The first press would start temporary listening at 0.3 s, the second at 0.4 s; the time is now
  // 0.6 s. Neither may turn the lock into temporary listening, and the button still counts as
  // pressed because no temporary start released it.
  world_.advance(0.5);
  EXPECT_EQ(status_, Status::transcriptionStartedLock);
  EXPECT_TRUE(button_.isPressed());
  button_.handlePressingChanged(false);
  // Held for 0.5 s, yet the release stops listening, because the press began while listening was
  // locked.
  EXPECT_EQ(status_, Status::dormant);
}

TEST_F(ImageSpeakButtonModelTest, ForcedStartsAndStops) {
  world_.engine->forceStartSpeaking.send({});
  // A repeated forced start isn't swallowed: the status stays the same, but event, capture and
  // haptic each happen a second time.
  world_.engine->forceStartSpeaking.send({});
  EXPECT_EQ(status_, Status::transcriptionStartedLock);
  EXPECT_EQ(world_.eventsNamed("image_feed_start_transcribe"), 2u);
  EXPECT_EQ(world_.captures, 2);
  EXPECT_EQ(haptics_, 2);
  world_.engine->forceStopSpeaking.send({});
  EXPECT_EQ(status_, Status::dormant);
  EXPECT_EQ(world_.stops, 1);
  // Stopping again with the microphone off logs both events, no haptic.
  world_.engine->forceStopSpeaking.send({});
  EXPECT_EQ(world_.eventsNamed("image_feed_force_stop_transcribe"), 2u);
  EXPECT_EQ(world_.events.back().properties["current_mute_value"], true);
  EXPECT_EQ(haptics_, 3);
  // The engine's own stop isn't repeated when the microphone is already off, while the muted
  // callback still runs for both calls.
  EXPECT_EQ(world_.stops, 1);
  EXPECT_EQ(muted_, 2);

  world_.micStatus = Permission::denied;
  world_.engine->forceStartSpeaking.send({});
  EXPECT_EQ(status_, Status::dormant);
  EXPECT_EQ(sheetRequests_, 1);
  // This signal sets the status alone: it works with permission denied and starts no capture, so
  // the count stays at 2.
  world_.engine->activateTranscriptionStartedLock.send({});
  EXPECT_EQ(status_, Status::transcriptionStartedLock);
  EXPECT_EQ(world_.captures, 2);
}

TEST_F(ImageSpeakButtonModelTest, SheetDismissalStartsOnlyAfterAccessWasGranted) {
  world_.micStatus = Permission::undetermined;
  press(0.1);
  EXPECT_TRUE(button_.micPermissionIsPresented());
  // Closing the sheet without granting access clears the presented flag and starts nothing.
  button_.permissionSheetDismissed();
  EXPECT_FALSE(button_.micPermissionIsPresented());
  EXPECT_EQ(status_, Status::dormant);
  world_.micStatus = Permission::granted;
  press(0.1);
  EXPECT_EQ(status_, Status::transcriptionStartedLock);
  // The granted press has already locked, so the status is put back by hand; otherwise the next
  // check couldn't tell whether the dismissal started listening.
  status_ = Status::dormant;
  button_.permissionSheetDismissed();
  EXPECT_EQ(status_, Status::transcriptionStartedLock);
  EXPECT_TRUE(world_.engine->isMicOn.value());
}

TEST_F(ImageSpeakButtonModelTest, PermissionLostBeforeTheEngineStartsKeepsTheStatusAndAsksAgain) {
  // The button saw permission; the engine no longer does.
  world_.engine->micPermissionStatus = [calls = 0]() mutable {
    // The first query is the button's and is granted; the next, made when the engine starts, is
    // denied, as are all later ones.
    return ++calls == 1 ? Permission::granted : Permission::denied;
  };
  press(0.1);
  // The lock was set before the engine refused and isn't rolled back, so status and microphone
  // disagree here: locked, but off and without a capture.
  EXPECT_EQ(status_, Status::transcriptionStartedLock);
  EXPECT_FALSE(world_.engine->isMicOn.value());
  EXPECT_FALSE(button_.isMicOn());
  EXPECT_EQ(sheetRequests_, 1);
  EXPECT_EQ(world_.captures, 0);
  // This press meets the denial at the button's own check and asks for the sheet again.
  press(0.1);
  EXPECT_EQ(sheetRequests_, 2);
}

TEST_F(ImageSpeakButtonModelTest, FirstStartRecordsTheSpeakFirstFlag) {
  auto& settings = world_.settings();
  EXPECT_FALSE(settings.get(chat::keys::hasShownTextSpeakFirst));
  // The flag is written by the button on a successful start, without a view taking part.
  press(0.1);
  EXPECT_TRUE(settings.get(chat::keys::hasShownTextSpeakFirst));
}

TEST_F(ImageSpeakButtonModelTest, LabelFollowsStatusAndConnection) {
  using State = ImageGenerationConnectionState;
  struct Case {
    Status status;
    State connection;
    Label label;
  };
  // Dormant ignores the connection and reads speak. Both listening states show the spinner unless
  // connected; once connected, temporary listening reads listening and the lock reads stop.
  const Case cases[] = {
      {Status::dormant, State::connected, Label::speak},
      {Status::dormant, State::connecting, Label::speak},
      {Status::transcriptionStartedTemp, State::connected, Label::listening},
      {Status::transcriptionStartedTemp, State::reconnecting, Label::spinner},
      {Status::transcriptionStartedLock, State::connected, Label::stop},
      {Status::transcriptionStartedLock, State::connecting, Label::spinner},
      {Status::transcriptionStartedLock, State::disconnected, Label::spinner},
  };
  for (const auto& c : cases) {
    // The label is worked out from the current status and connection when asked, so setting both
    // is enough and no press is needed.
    status_ = c.status;
    world_.engine->isConnected.send(c.connection);
    EXPECT_EQ(button_.label(), c.label) << static_cast<int>(c.status) << " " << static_cast<int>(c.connection);
  }
}

}  // namespace
}  // namespace zorb::imagegen
