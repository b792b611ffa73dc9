// LumoraImagePicking: how the feed answers the engine's requests to pick
// photos, take one with the camera or upload a given picture: the picker
// container, the camera with its access flow, and the routing of picked
// photos to the single upload (one) or the bulk upload (any other count).
//
// Threading: main loop; the camera access answer may come from any thread
// and is moved to the main loop after its analytics event. Ownership: the
// feed screen owns it.
//
//   picking.openCamera();
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/imagegen/feed/feed_photo_saving.h"
#include "app/imagegen/feed/lumora_image_upload.h"
#include "platform/runtime/main_loop.h"

namespace zorb::imagegen {

enum class CameraAuthorization { notDetermined, restricted, denied, authorized, unknown };

class LumoraImagePicking {
 public:
  using Alert = FeedPhotoSaving::Alert;

  struct Services {
    // A controller to present from (the top of the feed's stack) exists.
    std::function<bool()> hasPresenter;
    std::function<bool()> cameraAvailable;
    std::function<CameraAuthorization()> cameraAuthorization;
    // Asks for camera access; the answer may arrive on any thread.
    std::function<void(std::function<void(bool granted)>)> requestCameraAccess;
    std::function<void()> presentCamera;
    std::function<void(Alert)> presentAlert;
    std::function<void()> openSettings;
    // Presents the picker container with its two callbacks.
    std::function<void(std::function<void(std::vector<std::pair<std::string, ui::Image>>)> picked,
                       std::function<void()> cancelled)>
        presentPickerContainer;
    std::function<void()> reloadSavedPosts;
    std::function<void(ui::Image, std::optional<std::string> stableID, bool skipWhilePresenting, std::string source)>
        uploadImage;
    std::function<void(std::vector<LumoraImageUpload::Picked>, std::string source)> bulkUploadAndAnimate;
    std::function<void(std::string name, std::map<std::string, std::optional<std::string>> properties)> record;
    std::function<void(std::string_view)> print;
  };

  LumoraImagePicking(runtime::MainLoop& loop, Services services);

  // `showUploadImageGallery`: reload the saved posts, present the picker.
  void presentUploadPicker();
  void handlePickedImages(std::vector<std::pair<std::string, ui::Image>> items);
  void openCamera();
  // The camera's photo, or none when its info held no picture.
  void didFinishPickingMedia(std::optional<ui::Image> photo);
  // `uploadImageRequested`.
  void uploadRequestedImage(ui::Image image, std::string source);

 private:
  void presentCameraAccessAlert();
  void record(std::string name, std::map<std::string, std::optional<std::string>> properties = {}) const {
    if (services_.record) services_.record(std::move(name), std::move(properties));
  }

  runtime::MainLoop& loop_;
  Services services_;
  std::shared_ptr<LumoraImagePicking*> self_;
};

}  // namespace zorb::imagegen
