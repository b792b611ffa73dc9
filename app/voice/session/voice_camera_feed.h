// VoiceCameraFeed: the camera's part in a voice session: switching the
// camera on and off (the permission sheet while it is not authorised), the
// vision update sent with each switch, the newest frame sent every second
// while it is on ("input_image_update"), and the detected-object boxes
// (`objectHighlightingEnabled`, gated by
// "voice_mode_objects_highlighting_enabled" and the stored
// objectsHighlightingEnabled; never with a companion selected).
//
// No picture of the user goes out while the camera is off: a frame encoded
// before a stop belongs to an older generation and is dropped.
//
// Threading: main loop only. Ownership: borrows the camera model (handed in
// by the voice screen while its camera canvas exists), the context, the
// connection and the settings.
//
//   feed.setCameraModel(&cameraModel);
//   feed.setCameraEnabled(std::nullopt);  // toggles
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/voice/session/voice_camera.h"
#include "platform/runtime/cancellable.h"

namespace zorb::voice {

class VoiceConnection;
class VoiceSessionContext;
class VoiceSessionSettings;

class VoiceCameraFeed {
 public:
  VoiceCameraFeed(VoiceSessionContext& context, VoiceConnection& connection, VoiceSessionSettings& settings);
  ~VoiceCameraFeed();
  VoiceCameraFeed(const VoiceCameraFeed&) = delete;
  VoiceCameraFeed& operator=(const VoiceCameraFeed&) = delete;

  void setCameraModel(VoiceCamera* camera) { camera_ = camera; }
  VoiceCamera* cameraModel() const { return camera_; }
  // Turns the camera on or off (none: the other way); without
  // authorisation it asks for it (turning on) or does nothing (restricted).
  // Without a camera model only the tap is reported.
  void setCameraEnabled(std::optional<bool> value);
  // The session ended: the camera off, vision off, no frames.
  void stop();
  // The frame timer and the vision capture timer run (both while the camera
  // is on).
  bool hasFrameTimer() const { return frameTimer_.isActive(); }
  bool hasVisionTimer() const { return cameraFrameCaptureTimer_.isActive(); }

 private:
  void setUpSubscriptions();
  void updateObjectHighlighting(bool setting, bool camera);
  void sendVisionUpdate(bool enabled);
  void sendCameraFrameTick();
  void sendCameraFrame(const std::string& image);

  VoiceSessionContext& context_;
  VoiceConnection& connection_;
  VoiceSessionSettings& settings_;
  VoiceCamera* camera_ = nullptr;
  // Camera frames: the camera is on for this generation; a stop starts a new one.
  std::uint64_t cameraGeneration_ = 0;
  bool isTogglingScreenshare_ = false;
  runtime::Cancellable frameTimer_;
  runtime::Cancellable cameraFrameCaptureTimer_;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::voice
