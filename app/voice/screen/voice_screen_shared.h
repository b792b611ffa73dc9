// VoiceScreenShared: what the voice screens share among themselves: the
// voice controls row's measured size, the camera model the camera canvas
// lends out while it is on screen, and the follow-up row's reading of the
// session and the settings.
//
// Lives on the main loop, inside VoiceScreenEnvironment (`env->shared`).
//
//   env->shared.voiceControlsButtonsSize.send(measured);
//   if (CameraModel* camera = env->shared.cameraModel) camera->setCameraRunning(true);
#pragma once

#include <memory>
#include <optional>

#include "platform/runtime/current_value_subject.h"
#include "platform/ui/core/size.h"

namespace zorb::input {
struct AutoPlayFollowUpsEnvironment;
}

namespace zorb::voice {

class CameraModel;

struct VoiceScreenShared {
  // The laid-out size of the voice controls row; none until measured.
  runtime::CurrentValueSubject<std::optional<ui::Size>> voiceControlsButtonsSize{std::nullopt};
  // The camera model lent by the camera canvas while it is on screen.
  CameraModel* cameraModel = nullptr;
  // What the follow-up row reads of the session and the settings; made by
  // the row on first use.
  std::shared_ptr<input::AutoPlayFollowUpsEnvironment> autoPlayFollowUps;
};

}  // namespace zorb::voice
