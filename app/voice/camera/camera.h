// Camera: the voice conversation's one camera engine. It owns a capture
// session with one camera input and one video output, picks and swaps
// cameras (front, back, and the ultra-wide back camera as a macro camera
// when the lens focuses close for two readings in a row), hides a swap
// behind a 0.25 s frozen-frame-and-dissolve transition, and hands every
// frame out twice: to the preview stream (the viewfinder) and, JPEG-encoded
// at quality 0.5 in a task of its own, as `lastFrame`, which the voice
// session sends to the realtime service.
//
// Stopping clears `lastFrame`; encodings begun before a stop never refill
// it, so no picture taken before the user turned the camera off goes out.
// The preview stream keeps only the newest frame when its reader lags.
//
// Threading: the session queue (serial) picks the first device and builds,
// starts and stops the session; the video queue (serial) handles frames; the
// work executor runs the JPEG and device pre-configuration tasks; the main
// loop ends transitions. The fields shared by these are read and written
// under one lock. Public methods may be called from the main loop.
// Ownership: made shared (its tasks hold it weakly); the executors, the
// camera system and the permission store outlive it.
//
//   auto camera = Camera::make(services);
//   camera->startCapture();
//   ... camera->lastFrame() ...
//   camera->stopCapture();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/camera/capture_device.h"
#include "platform/camera/capture_session.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/log_level.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/async_stream.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/image.h"

namespace zorb::voice {

class Camera : public std::enable_shared_from_this<Camera> {
 public:
  enum class Authorization { undetermined, notAuthorized, authorized };

  struct Services {
    std::shared_ptr<camera::CameraSystem> system;
    permissions::PermissionStore* permissions = nullptr;
    runtime::MainLoop* mainLoop = nullptr;
    runtime::Executor* sessionQueue = nullptr;  // serial
    runtime::Executor* videoQueue = nullptr;    // serial
    runtime::Executor* workQueue = nullptr;     // JPEG and pre-configuration tasks
    // Feature gates by name (off when empty).
    std::function<bool(std::string_view gate)> checkGate;
    // One log line: category "Camera" or "DataModel" for the camera's own
    // log, empty for the app log.
    std::function<void(std::string_view category, std::string_view line, foundation::LogLevel level)> log;
    camera::FrameFeed feed = camera::FrameFeed::pattern();
  };

  static constexpr double kTransitionDuration = 0.25;
  static constexpr int kMaxFramesWithoutOutput = 5;
  static constexpr int kFrameThreshold = 2;

  static std::shared_ptr<Camera> make(Services services);
  ~Camera();
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  void startCapture();
  void stopCapture();
  // Flips between the front and back cameras.
  void switchCaptureDevice();
  // The preview frames; made on the first call, later calls give none.
  std::optional<runtime::AsyncStream<ui::Image>> previewStream();
  std::optional<foundation::Data> lastFrame() const;
  camera::DevicePointer captureDevice() const;
  Authorization authorizationOutcome() const;

  // Device lists, afresh on every read.
  std::vector<camera::DevicePointer> discoveredCameras() const;
  std::vector<camera::DevicePointer> frontCameras() const;
  std::vector<camera::DevicePointer> backCameras() const;
  std::vector<camera::DevicePointer> allCameras() const;
  std::vector<camera::DevicePointer> usableCameras() const;
  std::vector<camera::DevicePointer> ultraWideBackCameras() const;

  // State, for the screen and the tests.
  bool isCaptureSessionConfigured() const;
  bool isTransitioning() const;
  bool isCloseToSubject() const;
  bool hasLensObservation() const;
  std::optional<float> currentFocusPosition() const;
  camera::CaptureSession& captureSession() { return session_; }

  // One frame as the video output delivers it (the capture session's
  // handler; also the hook for frames of chosen sizes).
  void handleSampleBuffer(const ui::Image& frame);
  // A lens reading of the current device (the observer's callback).
  void handleLensPosition(std::optional<float> position);
  // The image shown for one frame of a transition, or none.
  std::optional<ui::Image> blendTransitionFrame(const ui::Image& image);

 private:
  explicit Camera(Services services);
  void log(std::string_view category, std::string_view line, foundation::LogLevel level) const;
  double mediaNow() const;
  void pickInitialDevice();
  void setCaptureDevice(camera::DevicePointer device);
  void applyCaptureDevice(const camera::DevicePointer& device);
  void observeLens(const camera::DevicePointer& device);
  void buildSession();
  void orientVideoConnection();
  void encodeLastFrame(const ui::Image& image, std::uint64_t generation);
  void swapToCamera(const camera::DevicePointer& device, double zoom);
  void preconfigureDevice(const camera::DevicePointer& device, double zoom, std::uint64_t swap);
  void switchToMacroCamera();
  void switchToWideCamera();
  void yieldPreview(const ui::Image& image);

  Services services_;
  camera::CaptureSession session_;
  mutable std::mutex mutex_;
  bool configured_ = false;
  bool sessionRunning_ = false;
  bool closeToSubject_ = false;
  runtime::Cancellable lensObservation_;
  bool hasLensObservation_ = false;
  std::optional<float> focus_;
  bool transitioning_ = false;
  double transitionStart_ = 0;
  std::uint64_t swapCount_ = 0;  // a new swap cancels the previous one's task
  std::optional<ui::Image> frameBeforeTransition_;
  std::optional<ui::Image> lastStableFrame_;
  bool useLastStableFrame_ = false;
  int framesWithoutOutput_ = 0;
  int closeFrames_ = 0;
  int farFrames_ = 0;
  camera::DevicePointer device_;
  std::optional<runtime::AsyncStream<ui::Image>::Continuation> preview_;
  bool previewMade_ = false;
  std::optional<foundation::Data> lastFrame_;
  std::uint64_t stopGeneration_ = 0;
};

// `from` dissolved into `to` at `time` (0: all `from`, 1: all `to`), at the
// size of `to`, by cairo blending; none when either has no pixels.
std::optional<ui::Image> dissolve(const ui::Image& from, const ui::Image& to, double time);

}  // namespace zorb::voice
