// VoiceSystemServices: what the voice screens ask of the system around the
// session: the microphone permission flows, the haptics with the user's
// general haptics setting, and ending the voice Live Activities. An empty
// member does nothing.
//
// Lives on the main loop, inside VoiceScreenEnvironment (`env->system`);
// the permission flow it points at must outlive the environment.
//
//   env->system.permissionViewModel = &voice.permission();
//   if (env->system.mediumImpactHaptic) env->system.mediumImpactHaptic();
#pragma once

#include <functional>
#include <memory>

namespace zorb::voice {

class ZorbSpeechPermissionViewModel;

struct VoiceSystemServices {
  // The voice session's microphone permission flow (none: no sheet).
  ZorbSpeechPermissionViewModel* permissionViewModel = nullptr;
  // A permission flow of its own for each toggle button (none: no sheet,
  // and voice starts without asking).
  std::function<std::unique_ptr<ZorbSpeechPermissionViewModel>()> makePermissionViewModel;
  std::function<void()> mediumImpactHaptic;
  // The user's general haptics setting and the soft touch-down haptic.
  std::function<bool()> hapticFeedbackGeneral;
  std::function<void()> softImpactHaptic;
  // Ends every running voice Live Activity.
  std::function<void()> endSpeechLiveActivities;
};

}  // namespace zorb::voice
