/*
 * Bridges the capture engine to main-loop state. The constructor takes the camera's single preview
 * stream and runs a coroutine on the work executor, which posts frames to the main loop to be
 * published while the camera is on. Turning the camera on or off is a posted task too, so it and
 * the frame tasks run one after another on the same thread. Posted work holds `alive_` weakly and
 * does nothing once the model is gone.
 */
#include "app/voice/camera/camera_model.h"

#include <utility>

#include "platform/runtime/task.h"

namespace zorb::voice {

namespace {

// `model` is a bare pointer, so it may be touched only in the posted task, after `alive` is
// checked on the main loop; the coroutine itself must not use it.
runtime::Task<void> consumePreviewFrames(runtime::AsyncStream<ui::Image> stream, runtime::MainLoop* loop,
                                         std::weak_ptr<bool> alive, CameraModel* model,
                                         std::function<void(std::string_view, std::string_view, foundation::LogLevel)> log) {
  while (auto frame = co_await stream.next()) {
    // The frame is drawn once more for the viewfinder; one without pixels
    // cannot be, and the viewfinder keeps its image.
    if (!frame->hasPixels() || frame->pixels()->isEmpty()) {
      if (log) log("DataModel", "Failed to access image", foundation::LogLevel::error);
      continue;
    }
    // The frame's pixels are shared, not copied: the image is drawn at scale 1.
    ui::Image image = frame->scale() == 1 ? *frame : ui::Image::fromPixels(*frame->pixels(), 1);
    loop->post([alive, model, image = std::move(image)] {
      // A frame still on its way when the camera was turned off stays off screen.
      if (alive.lock() && model->isRunning()) model->viewfinderImage.send(image);
    });
  }
}

}  // namespace

CameraModel::CameraModel(runtime::MainLoop& loop, Camera::Services services)
    : loop_(loop), permissions_(services.permissions) {
  // Both are copied out first, because `services` is moved from when the camera is made.
  auto log = services.log;
  runtime::Executor* work = services.workQueue;
  camera_ = Camera::make(std::move(services));
  if (auto stream = camera_->previewStream()) {
    previewTask_ = runtime::spawn(*work, consumePreviewFrames(std::move(*stream), &loop_, alive_, this, std::move(log)));
  }
}

CameraModel::~CameraModel() {
  *alive_ = false;
  alive_.reset();
}

// Since the change is posted, `isRunning()` still gives the old value when this returns.
// `running_` turns false before the viewfinder is cleared, so a frame task that runs later cannot
// bring a picture back.
void CameraModel::setCameraRunning(bool running) {
  loop_.assertCurrent();
  loop_.post([this, alive = std::weak_ptr<bool>(alive_), running] {
    if (!alive.lock()) return;
    running_ = running;
    if (running) {
      camera_->startCapture();
    } else {
      camera_->stopCapture();
      viewfinderImage.send(std::nullopt);
    }
  });
}

void CameraModel::requestCameraAccess(std::function<void(bool granted)> completion) {
  loop_.assertCurrent();
  auto finish = [this, alive = std::weak_ptr<bool>(alive_), completion = std::move(completion)](bool granted) {
    if (!alive.lock()) return;
    permissionGranted.send(granted);
    if (completion) completion(permissionGranted.value());
  };
  // Without a store the answer is a refusal, given before this call returns.
  if (!permissions_) return finish(false);
  permissions_->request(permissions::Permission::camera, loop_, std::move(finish));
}

VoiceCamera::Authorization CameraModel::authorization() const {
  loop_.assertCurrent();
  switch (permissions_ ? permissions_->status(permissions::Permission::camera) : permissions::PermissionStatus::undetermined) {
    case permissions::PermissionStatus::undetermined: return Authorization::notDetermined;
    case permissions::PermissionStatus::granted: return Authorization::authorized;
    case permissions::PermissionStatus::denied: return Authorization::denied;
    case permissions::PermissionStatus::restricted: return Authorization::restricted;
  }
  return Authorization::denied;
}

}  // namespace zorb::voice
