// CameraModel: puts the voice conversation's camera in front of the user.
// It owns one Camera, turns its preview frames into `viewfinderImage` (one
// main-loop change per frame, in frame order), starts and stops capture,
// asks for camera access and carries the flag that asks the voice screen to
// show the camera permission sheet. It is the camera the voice session
// reads frames from and turns on and off.
//
// Threading: main loop, except the preview loop, which runs on the camera's
// work executor. Ownership: owned by the voice screen's camera canvas, lent
// to the voice session while the canvas is on screen.
//
//   CameraModel model(loop, services);
//   voiceManager.camera().setCameraModel(&model);
//   model.setCameraRunning(true);
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/voice/camera/camera.h"
#include "app/voice/session/voice_manager.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/task_handle.h"

namespace zorb::voice {

class CameraModel : public VoiceCamera {
 public:
  CameraModel(runtime::MainLoop& loop, Camera::Services services);
  ~CameraModel() override;
  CameraModel(const CameraModel&) = delete;
  CameraModel& operator=(const CameraModel&) = delete;

  Camera& camera() { return *camera_; }
  // Whether the camera was last turned on (main loop).
  bool isRunning() const { return running_; }

  // On: starts capture; off: stops it and clears the viewfinder at once.
  void setCameraRunning(bool running) override;
  // Asks for camera access (the system answers at once when it was decided
  // before); `permissionGranted` takes the answer before `completion` runs.
  void requestCameraAccess(std::function<void(bool granted)> completion);

  // VoiceCamera.
  Authorization authorization() const override;
  void presentPermissionSheet() override { presentCameraPermissionSheet.send(true); }
  std::optional<foundation::Data> lastFrame() const override { return camera_->lastFrame(); }

  runtime::CurrentValueSubject<std::optional<ui::Image>> viewfinderImage{std::nullopt};
  runtime::CurrentValueSubject<bool> permissionGranted{false};
  runtime::CurrentValueSubject<bool> presentCameraPermissionSheet{false};

 private:
  runtime::MainLoop& loop_;
  permissions::PermissionStore* permissions_;
  std::shared_ptr<Camera> camera_;
  bool running_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  runtime::TaskHandle<void> previewTask_;
};

}  // namespace zorb::voice
