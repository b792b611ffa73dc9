/*
 * Decides when the camera button may show and what a tap does, sending the result out through the
 * engine.
 */
#include "app/imagegen/input/image_mode_camera.h"

#include <nlohmann/json.hpp>

#include "app/imagegen/input/image_mode_input_model.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

bool ImageModeCamera::showsButton() const {
  return !owner_.hasFocus() && !owner_.lightbox().isEditingUploadedImage() && !owner_.video().prompt;
}

void ImageModeCamera::buttonTapped() {
  ZORB_ASSERT_UI_THREAD();
  showUploadTip = false;
  owner_.changed();
  auto& e = owner_.engine();
  if (isPopoverEnabled) {
    // The toggle flips the engine's current value; `isPresentingPopover` is left to the model's
    // subscription to it.
    const bool shown = !e.isPresentingCameraPopover.value();
    owner_.event("image_feed_camera_popover_toggled", {{"shown", shown}});
    e.isPresentingCameraPopover.send(shown);
  } else {
    e.showUploadImageGallery.send({});
  }
}

}  // namespace zorb::imagegen
