// ImageModeCamera: the camera button of the image tab's input bar: whether
// it shows, whether it opens the camera popover (a remote switch) or the
// upload gallery, the popover's presented state as the engine reports it,
// and the one-time upload tip.
//
// Threading: main loop only.
// Ownership: a part of ImageModeInputModel, made and held by it; it reads
// the model's focus and sends through the model's engine.
//
//   if (model.camera().showsButton()) row.push_back(cameraButton(model));
//   model.camera().buttonTapped();  // toggles the popover or opens the gallery
#pragma once

namespace zorb::imagegen {

class ImageModeInputModel;

class ImageModeCamera {
 public:
  explicit ImageModeCamera(ImageModeInputModel& owner) : owner_(owner) {}
  ImageModeCamera(const ImageModeCamera&) = delete;
  ImageModeCamera& operator=(const ImageModeCamera&) = delete;

  bool isPopoverEnabled = false;
  bool isPresentingPopover = false;
  bool showUploadTip = false;

  // Hidden while the field has focus, an uploaded image is being edited or
  // a video prompt is shown.
  bool showsButton() const;
  // Hides the upload tip, then toggles the popover when it is enabled and
  // opens the upload gallery otherwise.
  void buttonTapped();

 private:
  ImageModeInputModel& owner_;
};

}  // namespace zorb::imagegen
