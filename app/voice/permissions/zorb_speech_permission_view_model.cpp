#include "app/voice/permissions/zorb_speech_permission_view_model.h"

namespace zorb::voice {

using permissions::Permission;
using permissions::PermissionStatus;

ZorbSpeechPermissionStatus microphoneStatus(PermissionStatus status) {
  switch (status) {
    case PermissionStatus::granted:
      return ZorbSpeechPermissionStatus::granted;
    case PermissionStatus::denied:
      return ZorbSpeechPermissionStatus::denied;
    default:
      return ZorbSpeechPermissionStatus::undetermined;
  }
}

ZorbSpeechPermissionStatus speechStatus(PermissionStatus status) { return microphoneStatus(status); }

void hasAuthorizationToRecognize(permissions::PermissionStore& store, runtime::MainLoop& loop,
                                 std::function<void(bool)> completion) {
  store.request(Permission::speechRecognition, loop, std::move(completion));
}

ZorbSpeechPermissionViewModel::ZorbSpeechPermissionViewModel(runtime::MainLoop& mainLoop,
                                                             permissions::PermissionStore& store,
                                                             bool needsSpeechRecognition, Services services)
    : loop_(mainLoop), store_(store), needsSpeechRecognition_(needsSpeechRecognition), services_(std::move(services)) {
  micPermissionStatus.send(microphoneStatus(store_.status(Permission::microphone)));
  speechPermissionStatus.send(speechStatus(store_.status(Permission::speechRecognition)));
}

ZorbSpeechPermissionViewModel::~ZorbSpeechPermissionViewModel() { alive_->store(false); }

ZorbSpeechPermissionViewModel::OverallStatus ZorbSpeechPermissionViewModel::overallStatus() const {
  loop_.assertCurrent();
  if (micPermissionStatus.value() == ZorbSpeechPermissionStatus::denied) return OverallStatus::microphone;
  if (speechPermissionStatus.value() == ZorbSpeechPermissionStatus::denied) return OverallStatus::speechRecognition;
  return OverallStatus::none;
}

void ZorbSpeechPermissionViewModel::report(const std::string& name,
                                           std::optional<telemetry::AnalyticsProperties> properties) const {
  if (services_.logEvent) services_.logEvent(name, properties, telemetry::allTrackers());
}

void ZorbSpeechPermissionViewModel::closeSheet() {
  presentPermissionSheet.send(false);
  if (auto delegate = delegate_.lock()) delegate->shouldPresentPermissionSheet(false);
}

void ZorbSpeechPermissionViewModel::requestOrOpenSettings() {
  loop_.assertCurrent();
  const auto mic = micPermissionStatus.value();
  const auto speech = speechPermissionStatus.value();
  if (mic == ZorbSpeechPermissionStatus::denied || speech == ZorbSpeechPermissionStatus::denied) {
    store_.openSettings();
  } else if (mic == ZorbSpeechPermissionStatus::undetermined) {
    requestMicrophone();
  } else if (needsSpeechRecognition_ && speech == ZorbSpeechPermissionStatus::undetermined) {
    requestSpeech();
  } else {
    closeSheet();
  }
}

void ZorbSpeechPermissionViewModel::requestMicrophone() {
  report("voice_mode_permission_request", telemetry::AnalyticsProperties{{"type", telemetry::AnalyticsValue(std::string("mic"))}});
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  store_.request(Permission::microphone, loop_, [this, alive](bool granted) {
    auto token = alive.lock();
    if (!token || !token->load()) return;
    report("voice_mode_permission_grant_result",
           telemetry::AnalyticsProperties{{"type", telemetry::AnalyticsValue(std::string("mic"))},
                                          {"result", telemetry::AnalyticsValue(std::string(granted ? "always" : "denied"))}});
    micPermissionStatus.send(granted ? ZorbSpeechPermissionStatus::granted : ZorbSpeechPermissionStatus::denied);
    if (granted && !needsSpeechRecognition_) closeSheet();
  });
}

void ZorbSpeechPermissionViewModel::requestSpeech() {
  report("voice_mode_permission_request",
         telemetry::AnalyticsProperties{{"type", telemetry::AnalyticsValue(std::string("transcript"))}});
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  hasAuthorizationToRecognize(store_, loop_, [this, alive](bool granted) {
    auto token = alive.lock();
    if (!token || !token->load()) return;
    report("voice_mode_permission_grant_result",
           telemetry::AnalyticsProperties{{"type", telemetry::AnalyticsValue(std::string("transcript"))},
                                          {"result", telemetry::AnalyticsValue(std::string(granted ? "always" : "denied"))}});
    speechPermissionStatus.send(granted ? ZorbSpeechPermissionStatus::granted : ZorbSpeechPermissionStatus::denied);
    if (granted) {
      report("voice_mode_mic_granted", std::nullopt);
      closeSheet();
    } else {
      report("voice_mode_mic_denied", std::nullopt);
    }
  });
}

void ZorbSpeechPermissionViewModel::refreshPermissionStatuses() {
  loop_.assertCurrent();
  const auto mic = microphoneStatus(store_.status(Permission::microphone));
  if (mic != micPermissionStatus.value()) micPermissionStatus.send(mic);
  const auto speech = speechStatus(store_.status(Permission::speechRecognition));
  if (speech != speechPermissionStatus.value()) speechPermissionStatus.send(speech);
}

}  // namespace zorb::voice
