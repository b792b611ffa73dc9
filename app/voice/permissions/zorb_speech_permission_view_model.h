// ZorbSpeechPermissionViewModel: the permission flow of one listening
// feature. It holds the microphone and speech-recognition statuses, asks the
// system for them in a fixed order (the microphone first, speech recognition
// only after the microphone is granted and only when the feature needs it),
// sends the user to the system settings when one was refused, reports
// analytics, and tells its owner when the permission sheet should show or
// close.
//
// Owners subscribe to `presentPermissionSheet` (true: show, false: close),
// send true on it themselves when the user starts the feature without the
// permissions, and present a ZorbSpeechPermissionView on this view model.
//
// Threading: lives on the main loop; the system's answers come back there.
// Ownership: borrows the loop and the permission store; holds its delegate
// weakly.
//
//   ZorbSpeechPermissionViewModel flow(loop, store, /*needsSpeechRecognition=*/true, services);
//   auto sub = flow.presentPermissionSheet.sink([&](bool show) { sheetShown = show; });
//   flow.requestOrOpenSettings();   // the sheet's button
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/analytics_value.h"
#include "app/voice/permissions/zorb_speech_permission_status.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::voice {

class ZorbSpeechPermissionViewModelDelegate {
 public:
  virtual ~ZorbSpeechPermissionViewModelDelegate() = default;
  virtual void shouldPresentPermissionSheet(bool present) = 0;
};

class ZorbSpeechPermissionViewModel {
 public:
  struct Services {
    // One analytics event; dropped when empty.
    std::function<void(const std::string& name, const std::optional<telemetry::AnalyticsProperties>& properties,
                       const telemetry::Trackers& trackers)>
        logEvent;
  };
  // Which permission blocks the flow.
  enum class OverallStatus { microphone, speechRecognition, none };

  ZorbSpeechPermissionViewModel(runtime::MainLoop& mainLoop, permissions::PermissionStore& store,
                                bool needsSpeechRecognition, Services services = {});
  ~ZorbSpeechPermissionViewModel();
  ZorbSpeechPermissionViewModel(const ZorbSpeechPermissionViewModel&) = delete;
  ZorbSpeechPermissionViewModel& operator=(const ZorbSpeechPermissionViewModel&) = delete;

  bool needsSpeechRecognition() const { return needsSpeechRecognition_; }
  runtime::PassthroughSubject<bool> presentPermissionSheet;
  runtime::CurrentValueSubject<ZorbSpeechPermissionStatus> micPermissionStatus{ZorbSpeechPermissionStatus::undetermined};
  runtime::CurrentValueSubject<ZorbSpeechPermissionStatus> speechPermissionStatus{
      ZorbSpeechPermissionStatus::undetermined};
  void setDelegate(std::weak_ptr<ZorbSpeechPermissionViewModelDelegate> delegate) { delegate_ = std::move(delegate); }

  OverallStatus overallStatus() const;

  // The one action of the sheet's button and rows: opens the settings when
  // a permission is denied; otherwise asks for what is undetermined; when
  // nothing is left, closes the sheet.
  void requestOrOpenSettings();
  // Reads both statuses again; each is assigned only when it changed.
  void refreshPermissionStatuses();

 private:
  void requestMicrophone();
  void requestSpeech();
  void closeSheet();
  void report(const std::string& name, std::optional<telemetry::AnalyticsProperties> properties) const;

  runtime::MainLoop& loop_;
  permissions::PermissionStore& store_;
  bool needsSpeechRecognition_;
  Services services_;
  std::weak_ptr<ZorbSpeechPermissionViewModelDelegate> delegate_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

// Asks for speech-recognition authorisation (prompting when undecided) and
// answers true only when it is granted; on `loop`.
void hasAuthorizationToRecognize(permissions::PermissionStore& store, runtime::MainLoop& loop,
                                 std::function<void(bool)> completion);

}  // namespace zorb::voice
