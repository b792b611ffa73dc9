#include "app/imagegen/feed/lumora_image_picking.h"

namespace zorb::imagegen {

LumoraImagePicking::LumoraImagePicking(runtime::MainLoop& loop, Services services)
    : loop_(loop), services_(std::move(services)), self_(std::make_shared<LumoraImagePicking*>(this)) {}

void LumoraImagePicking::presentUploadPicker() {
  loop_.assertCurrent();
  if (services_.reloadSavedPosts) services_.reloadSavedPosts();
  if (!services_.hasPresenter || !services_.hasPresenter() || !services_.presentPickerContainer) return;
  auto weak = std::weak_ptr<LumoraImagePicking*>(self_);
  services_.presentPickerContainer(
      [weak](std::vector<std::pair<std::string, ui::Image>> items) {
        if (auto self = weak.lock()) (*self)->handlePickedImages(std::move(items));
      },
      [] {});
}

void LumoraImagePicking::handlePickedImages(std::vector<std::pair<std::string, ui::Image>> items) {
  loop_.assertCurrent();
  if (items.size() == 1) {
    // The identifier is not passed: a library pick always uploads.
    if (services_.uploadImage) services_.uploadImage(std::move(items[0].second), std::nullopt, false,
                                                     "zorb_ios_photo_library");
    return;
  }
  std::vector<LumoraImageUpload::Picked> picked;
  for (auto& [id, image] : items) picked.push_back({id, std::move(image)});
  if (services_.bulkUploadAndAnimate) services_.bulkUploadAndAnimate(std::move(picked), "zorb_ios_photo_library");
}

void LumoraImagePicking::presentCameraAccessAlert() {
  if (!services_.presentAlert) return;
  auto weak = std::weak_ptr<LumoraImagePicking*>(self_);
  services_.presentAlert(Alert{
      .title = "Camera Access Required",
      .message = "Please enable camera access in Settings to take photos.",
      .buttons = {{.title = "Cancel", .isCancel = true, .action = {}},
                  {.title = "Open Settings", .isCancel = false, .action = [weak] {
                     auto self = weak.lock();
                     if (!self) return;
                     (*self)->record("camera_permission_settings_opened");
                     if ((*self)->services_.openSettings) (*self)->services_.openSettings();
                   }}}});
}

void LumoraImagePicking::openCamera() {
  loop_.assertCurrent();
  if (!services_.hasPresenter || !services_.hasPresenter()) return;
  if (!services_.cameraAvailable || !services_.cameraAvailable()) {
    if (services_.print) services_.print("Camera is not available");
    return;
  }
  switch (services_.cameraAuthorization ? services_.cameraAuthorization() : CameraAuthorization::unknown) {
    case CameraAuthorization::restricted:
    case CameraAuthorization::denied:
      presentCameraAccessAlert();
      return;
    case CameraAuthorization::authorized:
      if (services_.presentCamera) services_.presentCamera();
      return;
    case CameraAuthorization::notDetermined: {
      record("camera_permission_requested");
      if (!services_.requestCameraAccess) return;
      auto weak = std::weak_ptr<LumoraImagePicking*>(self_);
      auto record = services_.record;
      services_.requestCameraAccess([weak, record, loop = &loop_](bool granted) {
        if (record) record("camera_permission_response", {{"granted", granted ? "true" : "false"}});
        loop->async([weak, granted] {
          auto self = weak.lock();
          if (!self) return;
          if (granted) {
            if ((*self)->services_.presentCamera) (*self)->services_.presentCamera();
          } else {
            (*self)->presentCameraAccessAlert();
          }
        });
      });
      return;
    }
    case CameraAuthorization::unknown:
      if (services_.print) services_.print("Unknown camera authorization status");
      return;
  }
}

void LumoraImagePicking::didFinishPickingMedia(std::optional<ui::Image> photo) {
  loop_.assertCurrent();
  if (!photo) return;
  record("image_feed_camera_roll_upload_camera_photo");
  if (services_.uploadImage) services_.uploadImage(std::move(*photo), std::nullopt, false, "zorb_ios_camera");
}

void LumoraImagePicking::uploadRequestedImage(ui::Image image, std::string source) {
  loop_.assertCurrent();
  if (services_.uploadImage) services_.uploadImage(std::move(image), std::nullopt, false, std::move(source));
}

}  // namespace zorb::imagegen
