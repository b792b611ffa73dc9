#include "app/companions/screens/caption_controller.h"

#include <gtest/gtest.h>

#include "platform/media/video_transcoder.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"
#include "screens_test_support.h"
#include "tools/devbackend/speech_engines.h"

namespace zorb::companions {
namespace {

using permissions::Permission;
using permissions::PermissionStatus;

// Two seconds of silence, then speech, then a second of silence.
audio::SharedPcmBuffer spokenBuffer() {
  static audio::SharedPcmBuffer buffer = [] {
    auto speech = devbackend::synthesizeSpeech("hello there my friend how are you doing today", 24000, 150);
    std::vector<float> samples(48000, 0.0f);
    if (speech) samples.insert(samples.end(), speech->samples.begin(), speech->samples.end());
    samples.insert(samples.end(), 24000, 0.0f);
    return audio::SharedPcmBuffer(audio::PcmBuffer::mono(24000, samples));
  }();
  return buffer;
}

struct ControllerFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  runtime::ThreadPool pool{1, loop};
  permissions::PermissionStore permissions;

  std::unique_ptr<CaptionController> make(PermissionStatus status, std::string locale = "en_US") {
    permissions.setStatus(Permission::speechRecognition, status);
    auto controller = std::make_unique<CaptionController>(loop, pool, permissions, testing::fonts(), locale);
    controller->setCharacterAudioBuffer(spokenBuffer());
    return controller;
  }
  void settle(CaptionController& c) {
    ASSERT_TRUE(testing::runUntil(loop, [&] { return !c.isWaitingForPermission() && !c.isGenerating(); }));
    loop.runUntilIdle();
  }
  std::shared_ptr<CaptionRendering> renderer(CaptionController& c) {
    auto handle = runtime::spawn(loop, c.makeRenderer());
    EXPECT_TRUE(testing::runUntil(loop, [&] { return handle.isDone(); }));
    return handle.result();
  }
};

TEST_F(ControllerFixture, SwitchingOnFollowsTheSpeechPermission) {
  static const struct {
    const char* name;
    PermissionStatus status;
    bool answer;
    bool on;
    bool alert;
    int prompts;
  } cases[] = {
      {"granted", PermissionStatus::granted, true, true, false, 0},
      {"denied", PermissionStatus::denied, true, false, true, 0},
      {"restricted", PermissionStatus::restricted, true, false, true, 0},
      {"undecided, allowed at the prompt", PermissionStatus::undetermined, true, true, false, 1},
      {"undecided, refused at the prompt", PermissionStatus::undetermined, false, false, false, 1},
  };
  for (const auto& c : cases) {
    permissions::PermissionStore store;
    store.setStatus(Permission::speechRecognition, c.status);
    store.setPromptAnswer(Permission::speechRecognition, c.answer);
    CaptionController controller(loop, pool, store, testing::fonts());
    controller.setCharacterAudioBuffer(spokenBuffer());
    controller.toggleCaptions();
    ASSERT_TRUE(testing::runUntil(loop, [&] {
      return !controller.isWaitingForPermission() && !controller.isGenerating();
    }));
    loop.runUntilIdle();
    EXPECT_EQ(controller.areCaptionsEnabled(), c.on) << c.name;
    EXPECT_EQ(controller.isCaptionsAlertVisible(), c.alert) << c.name;
    EXPECT_EQ(store.promptCount(Permission::speechRecognition), c.prompts) << c.name;
    EXPECT_EQ(controller.captions().has_value(), c.on) << c.name;
    if (c.alert) {
      controller.openSettings();
      EXPECT_EQ(store.settingsOpenCount(), 1) << c.name;
    }
  }
}

TEST_F(ControllerFixture, TheLiveCaptionFollowsThePlaybackPositionWhileCaptionsAreOn) {
  auto controller = make(PermissionStatus::granted);
  EXPECT_NEAR(controller->audioDuration(), spokenBuffer()->durationSeconds(), 1e-9);
  controller->toggleCaptions();
  settle(*controller);
  ASSERT_TRUE(controller->captions());
  const auto& map = *controller->captions();
  ASSERT_FALSE(map.captions().empty()) << "nothing recognised";
  const auto& first = map.captions().front();
  EXPECT_GE(first.time.lower, 1.5);
  const double middle = (first.time.lower + first.time.upper) / 2 / controller->audioDuration();
  controller->updateVisibleCaption(middle);
  EXPECT_TRUE(controller->visibleCaption().has_value());
  controller->updateVisibleCaption(0.0);  // the opening silence
  EXPECT_EQ(controller->visibleCaption(), std::nullopt);

  // Off: nothing shows and nothing is burned, but the captions stay.
  controller->toggleCaptions();
  controller->updateVisibleCaption(middle);
  EXPECT_EQ(controller->visibleCaption(), std::nullopt);
  EXPECT_EQ(renderer(*controller), nullptr);
  // On again: no new recognition, a renderer at once.
  controller->toggleCaptions();
  EXPECT_FALSE(controller->isGenerating());
  EXPECT_EQ(controller->generationCount(), 1);
  EXPECT_NE(renderer(*controller), nullptr);

  controller->setCharacterAudioBuffer(nullptr);
  EXPECT_EQ(controller->audioDuration(), 0);
}

TEST_F(ControllerFixture, SwitchingOffCancelsAGenerationAndTheNextSwitchOnStartsAnew) {
  auto controller = make(PermissionStatus::granted);
  controller->setUserAudioBuffer(spokenBuffer());
  int notifications = 0;
  controller->changeSignal().subscribe([&] { ++notifications; });
  controller->toggleCaptions();
  EXPECT_TRUE(controller->isGenerating());
  controller->toggleCaptions();
  EXPECT_FALSE(controller->isGenerating());
  controller->toggleCaptions();
  EXPECT_TRUE(controller->isGenerating());
  EXPECT_EQ(controller->generationCount(), 2);
  EXPECT_GT(notifications, 0);
  // A renderer asked for meanwhile waits for the generation.
  auto made = renderer(*controller);
  EXPECT_NE(made, nullptr);
  EXPECT_TRUE(controller->captions());
  // Both buffers were recognised: the user's captions come after the companion's.
  EXPECT_GE(controller->captions()->captions().size(), 2u);
}

// A share of a call where the user spoke first and the companion answered:
// both voices are captioned where they were spoken, live and in the clip.
TEST_F(ControllerFixture, TheUsersSpeechBeforeTheReplyIsCaptionedWhereItWasSpoken) {
  auto question = devbackend::synthesizeSpeech("hello there my friend how are you doing today", 24000, 150);
  auto reply = devbackend::synthesizeSpeech("the weather is lovely and warm this afternoon", 24000, 150);
  ASSERT_TRUE(question && reply);
  std::vector<float> user(24000 * 14, 0.0f), companion(user.size(), 0.0f);
  std::copy(question->samples.begin(), question->samples.end(), user.begin() + 24000);
  std::copy(reply->samples.begin(), reply->samples.end(), companion.begin() + 24000 * 8);
  permissions.setStatus(Permission::speechRecognition, PermissionStatus::granted);
  CaptionController controller(loop, pool, permissions, testing::fonts());
  controller.setCharacterAudioBuffer(audio::PcmBuffer::mono(24000, companion));
  controller.setUserAudioBuffer(audio::PcmBuffer::mono(24000, user));
  controller.toggleCaptions();
  settle(controller);
  ASSERT_TRUE(controller.captions());
  const CaptionMap& map = *controller.captions();
  for (const auto& caption : map.captions()) {
    EXPECT_LE(caption.time.upper, 14.05) << caption.text << " is timed past the recording";
  }
  const double duration = controller.audioDuration();
  for (double at : {2.0, 9.5}) {  // the user's question, then the companion's reply
    SCOPED_TRACE(at);
    controller.updateVisibleCaption(at / duration);
    EXPECT_TRUE(controller.visibleCaption().has_value());
    EXPECT_TRUE(map.captionAtVideoTime(at).has_value());
  }
  controller.updateVisibleCaption(6.0 / duration);  // the pause between them
  EXPECT_EQ(controller.visibleCaption(), std::nullopt);
}

TEST_F(ControllerFixture, AnUnsupportedLocaleLeavesTheSwitchOnWithoutCaptions) {
  auto controller = make(PermissionStatus::granted, "fr_FR");
  controller->toggleCaptions();
  settle(*controller);
  EXPECT_TRUE(controller->areCaptionsEnabled());
  EXPECT_FALSE(controller->captions());
  controller->updateVisibleCaption(0.5);
  EXPECT_EQ(controller->visibleCaption(), std::nullopt);
  EXPECT_EQ(renderer(*controller), nullptr);
}

}  // namespace
}  // namespace zorb::companions

namespace zorb::companions {
namespace {

// From speech to a captioned clip: the recording's speech is recognised, the
// clip trimmed to start at a spoken caption, and the burned clip's first
// frame shows the caption of the trim start, in the lower band only.
TEST_F(ControllerFixture, ATrimmedClipOpensOnTheCaptionOfItsStart) {
  auto controller = make(PermissionStatus::granted);
  controller->toggleCaptions();
  settle(*controller);
  ASSERT_TRUE(controller->captions());
  ASSERT_FALSE(controller->captions()->captions().empty());
  const auto& spoken = controller->captions()->captions().front();
  const double recording = controller->audioDuration();
  const double trimStart = (spoken.time.lower + 0.2) / recording;

  testing::TempFolder folder;
  const auto clip = folder.path() / "clip.mp4";
  // The recorded clip covers the recording from the trim start on.
  const int frames = static_cast<int>((recording - trimStart * recording) * 30);
  testing::writeClip(clip, 360, 640, frames);

  auto handle = runtime::spawn(loop, controller->makeCaptioner(trimStart));
  ASSERT_TRUE(testing::runUntil(loop, [&] { return handle.isDone(); }));
  std::shared_ptr<ClipCaptioner> captioner = handle.result();
  ASSERT_TRUE(captioner);
  auto burn = runtime::spawn(loop, captioner->burn(clip, {}));
  ASSERT_TRUE(testing::runUntil(loop, [&] { return burn.isDone(); }));
  ASSERT_TRUE(burn.result()) << burn.result().error().describe();

  std::vector<testing::Box> seen;
  auto decoded = media::transcodeVideo(
      {.input = clip, .output = folder.path() / "check.mp4", .preset = "ultrafast"},
      [&](std::uint8_t* bgra, int width, int height, int stride, double) {
        seen.push_back(testing::brightBox(bgra, width, height, stride, 200));
      });
  ASSERT_TRUE(decoded) << decoded.error().describe();
  ASSERT_FALSE(seen.empty());
  ASSERT_FALSE(seen.front().empty()) << "no caption on the first frame";
  EXPECT_GT(seen.front().top, 640 / 2);
  EXPECT_EQ(controller->captions()->captionAtVideoTime(0), controller->captions()->captionAtSeconds(trimStart * recording));

  // Captions off: nothing to burn.
  controller->toggleCaptions();
  auto none = runtime::spawn(loop, controller->makeCaptioner(0));
  ASSERT_TRUE(testing::runUntil(loop, [&] { return none.isDone(); }));
  EXPECT_EQ(none.result(), nullptr);
}

}  // namespace
}  // namespace zorb::companions
