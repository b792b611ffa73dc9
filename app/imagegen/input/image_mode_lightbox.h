// ImageModeLightbox: the image the lightbox shows as the image tab's input
// bar sees it, and the edit of an uploaded image: whether the bar edits it
// (an uploaded image with the remote custom-options switch on), whether an
// edit may be sent (the image's last edit has finished), the pencil shown
// before the field's first focus, and the submission of an edit.
//
// Threading: main loop only; an edit is handed to the engine in a task
// posted there.
// Ownership: a part of ImageModeInputModel, made and held by it; it reads
// the model's focus and the engine's edit conversations.
//
//   engine.currentLightboxDisplayedImage.send(uploaded);
//   if (model.lightbox().isEditingUploadedImage()) ...;
#pragma once

#include <optional>
#include <string>

#include "app/imagegen/input/image_input_engine.h"

namespace zorb::imagegen {

class ImageModeInputModel;

class ImageModeLightbox {
 public:
  explicit ImageModeLightbox(ImageModeInputModel& owner) : owner_(owner) {}
  ImageModeLightbox(const ImageModeLightbox&) = delete;
  ImageModeLightbox& operator=(const ImageModeLightbox&) = delete;

  std::optional<LumoraImage> image;
  // The remote switch for editing uploaded images; absent counts as off.
  std::optional<bool> customOptionsEnabled;
  bool allowImageEditSend = true;
  // The field has had focus since the lightbox last closed.
  bool hasHadFirstFocus = false;

  bool isEditingUploadedImage() const;
  // Always true unless an uploaded image is being edited.
  bool canSendImageEdit() const;
  bool showsPencil() const;
  // An edit may be sent once the image's last edit message has finished
  // (or it has none).
  void updateAllowImageEditSend(const std::string& assetID);

 private:
  friend class ImageModeInputModel;

  // Hands the edit of the shown image to the engine.
  void submitEdit(const std::string& text);

  ImageModeInputModel& owner_;
};

}  // namespace zorb::imagegen
