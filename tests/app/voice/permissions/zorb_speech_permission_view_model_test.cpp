#include "app/voice/permissions/zorb_speech_permission_view_model.h"

#include <gtest/gtest.h>

namespace zorb::voice {
namespace {

using permissions::Permission;
using permissions::PermissionStatus;
using Status = ZorbSpeechPermissionStatus;

struct Recorder : ZorbSpeechPermissionViewModelDelegate {
  std::vector<bool> calls;
  void shouldPresentPermissionSheet(bool present) override { calls.push_back(present); }
};

struct Harness {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  permissions::PermissionStore store;
  std::vector<std::string> events;
  std::vector<bool> sheet;
  std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
  std::unique_ptr<ZorbSpeechPermissionViewModel> model;
  runtime::Cancellable subscription;

  void make(bool needsSpeech) {
    ZorbSpeechPermissionViewModel::Services services;
    services.logEvent = [this](const std::string& name, const std::optional<telemetry::AnalyticsProperties>& p,
                               const telemetry::Trackers&) {
      std::string line = name;
      if (p) {
        for (const auto& [key, value] : *p) line += " " + key + "=" + std::get<std::string>(*value);
      }
      events.push_back(line);
    };
    model = std::make_unique<ZorbSpeechPermissionViewModel>(loop, store, needsSpeech, services);
    model->setDelegate(delegate);
    subscription = model->presentPermissionSheet.sink([this](bool show) { sheet.push_back(show); });
  }
  void tap() {
    model->requestOrOpenSettings();
    loop.runUntilIdle();
  }
};

TEST(PermissionStatusTest, PlatformValuesMapToThreeStatuses) {
  static const struct {
    PermissionStatus platform;
    Status mic, speech;
  } cases[] = {
      {PermissionStatus::granted, Status::granted, Status::granted},
      {PermissionStatus::denied, Status::denied, Status::denied},
      {PermissionStatus::undetermined, Status::undetermined, Status::undetermined},
      {PermissionStatus::restricted, Status::undetermined, Status::undetermined},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(microphoneStatus(c.platform), c.mic);
    EXPECT_EQ(speechStatus(c.platform), c.speech);
  }
}

TEST(PermissionFlowTest, BothGrantedClosesAtOnceWithoutPromptOrEvent) {
  for (bool needsSpeech : {false, true}) {
    Harness h;
    h.store.setStatus(Permission::microphone, PermissionStatus::granted);
    h.store.setStatus(Permission::speechRecognition, PermissionStatus::granted);
    h.make(needsSpeech);
    EXPECT_EQ(h.model->micPermissionStatus.value(), Status::granted);
    h.tap();
    EXPECT_EQ(h.sheet, std::vector<bool>{false});
    EXPECT_EQ(h.delegate->calls, std::vector<bool>{false});
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(h.store.promptCount(Permission::microphone), 0);
  }
}

TEST(PermissionFlowTest, MicrophoneOnlyFlowClosesWhenGranted) {
  Harness h;
  h.make(false);
  h.tap();
  EXPECT_EQ(h.model->micPermissionStatus.value(), Status::granted);
  EXPECT_EQ(h.sheet, std::vector<bool>{false});
  EXPECT_EQ(h.events, (std::vector<std::string>{"voice_mode_permission_request type=mic",
                                                "voice_mode_permission_grant_result result=always type=mic"}));
  EXPECT_EQ(h.store.promptCount(Permission::speechRecognition), 0);
}

TEST(PermissionFlowTest, DictationFlowAsksMicrophoneThenSpeechOnTheNextTap) {
  Harness h;
  h.make(true);
  h.tap();
  EXPECT_EQ(h.model->micPermissionStatus.value(), Status::granted);
  EXPECT_TRUE(h.sheet.empty());  // still open for speech recognition
  h.tap();
  EXPECT_EQ(h.model->speechPermissionStatus.value(), Status::granted);
  EXPECT_EQ(h.sheet, std::vector<bool>{false});
  EXPECT_EQ(h.events.back(), "voice_mode_mic_granted");
  EXPECT_EQ(h.events[2], "voice_mode_permission_request type=transcript");
}

TEST(PermissionFlowTest, RefusalsKeepTheSheetOpenAndTheNextTapOpensSettings) {
  static const struct {
    const char* name;
    bool needsSpeech;
    bool denyMic;
    int taps;  // until the refusal
    ZorbSpeechPermissionViewModel::OverallStatus overall;
    const char* lastEvent;
  } cases[] = {
      {"mic, mic only", false, true, 1, ZorbSpeechPermissionViewModel::OverallStatus::microphone,
       "voice_mode_permission_grant_result result=denied type=mic"},
      {"mic, dictation", true, true, 1, ZorbSpeechPermissionViewModel::OverallStatus::microphone,
       "voice_mode_permission_grant_result result=denied type=mic"},
      {"speech", true, false, 2, ZorbSpeechPermissionViewModel::OverallStatus::speechRecognition,
       "voice_mode_mic_denied"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.store.setPromptAnswer(c.denyMic ? Permission::microphone : Permission::speechRecognition, false);
    h.make(c.needsSpeech);
    for (int i = 0; i < c.taps; ++i) h.tap();
    EXPECT_EQ(h.model->overallStatus(), c.overall) << c.name;
    EXPECT_EQ(h.events.back(), c.lastEvent) << c.name;
    EXPECT_TRUE(h.sheet.empty()) << c.name;
    h.tap();
    EXPECT_EQ(h.store.settingsOpenCount(), 1) << c.name;
    EXPECT_TRUE(h.sheet.empty()) << c.name;
  }
}

TEST(PermissionFlowTest, RestrictedSpeechReadsUndeterminedAndBecomesDeniedOnRequest) {
  Harness h;
  h.store.setStatus(Permission::microphone, PermissionStatus::granted);
  h.store.setStatus(Permission::speechRecognition, PermissionStatus::restricted);
  h.make(true);
  EXPECT_EQ(h.model->speechPermissionStatus.value(), Status::undetermined);
  h.tap();
  EXPECT_EQ(h.model->speechPermissionStatus.value(), Status::denied);
  EXPECT_EQ(h.store.promptCount(Permission::speechRecognition), 0);
  bool answered = true;
  hasAuthorizationToRecognize(h.store, h.loop, [&](bool granted) { answered = granted; });
  h.loop.runUntilIdle();
  EXPECT_FALSE(answered);
}

TEST(PermissionFlowTest, DeniedSpeechOpensSettingsEvenInTheMicrophoneOnlyFlow) {
  Harness h;
  h.store.setStatus(Permission::speechRecognition, PermissionStatus::denied);
  h.make(false);
  h.tap();
  EXPECT_EQ(h.store.settingsOpenCount(), 1);
  EXPECT_EQ(h.store.promptCount(Permission::microphone), 0);
}

TEST(PermissionFlowTest, RefreshPublishesOnlyChanges) {
  Harness h;
  h.make(true);
  std::vector<Status> mic, speech;
  auto a = h.model->micPermissionStatus.sink([&](Status s) { mic.push_back(s); });
  auto b = h.model->speechPermissionStatus.sink([&](Status s) { speech.push_back(s); });
  h.model->refreshPermissionStatuses();
  EXPECT_EQ(mic.size(), 1u);  // the current value at subscription only
  EXPECT_EQ(speech.size(), 1u);
  h.store.setStatus(Permission::microphone, PermissionStatus::granted);
  h.model->refreshPermissionStatuses();
  EXPECT_EQ(mic, (std::vector<Status>{Status::undetermined, Status::granted}));
  EXPECT_EQ(speech.size(), 1u);
}

TEST(PermissionFlowTest, AnswerArrivingAfterTheViewModelIsGoneIsDropped) {
  Harness h;
  h.make(false);
  h.model->requestOrOpenSettings();
  h.model.reset();
  h.loop.runUntilIdle();
  EXPECT_EQ(h.events, std::vector<std::string>{"voice_mode_permission_request type=mic"});
  EXPECT_TRUE(h.delegate->calls.empty());
}

}  // namespace
}  // namespace zorb::voice
