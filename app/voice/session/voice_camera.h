// VoiceCamera: what the voice session needs of the camera: its
// authorisation, the newest encoded frame, and starting or stopping
// capture. The voice screen hands one in while its camera canvas exists
// (`VoiceCameraFeed::setCameraModel`).
//
// Threading: called on the main loop. Ownership: borrowed by the session.
#pragma once

#include <optional>

#include "platform/foundation/base64.h"

namespace zorb::voice {

class VoiceCamera {
 public:
  enum class Authorization { notDetermined, restricted, denied, authorized };
  virtual ~VoiceCamera() = default;
  virtual Authorization authorization() const = 0;
  virtual void presentPermissionSheet() = 0;
  virtual void setCameraRunning(bool running) = 0;
  // JPEG bytes of the newest frame; none while the camera holds none.
  virtual std::optional<foundation::Data> lastFrame() const = 0;
};

}  // namespace zorb::voice
