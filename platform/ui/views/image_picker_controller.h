// ImagePickerController: the system's camera (or photo library) picker
// screen. Headless it shows nothing of its own: a test or tool stands in
// for the person with `takePicture` or `cancel`, which tell the owner's
// callbacks. Like the system picker it does not close itself after a pick;
// its owner dismisses it. A cancel with no cancel handler closes it, as the
// system picker does without a delegate (else its cover would stay up).
//
// Lives on the main loop.
//
//   auto camera = std::make_shared<ImagePickerController>();
//   camera->didFinishPicking = [&](const Image& photo) { attach(photo); close(); };
#pragma once

#include <functional>

#include "platform/ui/core/image.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {

class ImagePickerController : public ViewController {
 public:
  enum class SourceType { photoLibrary, camera };
  std::string className() const override { return "ImagePickerController"; }

  SourceType sourceType = SourceType::camera;
  bool allowsEditing = false;
  std::function<void(const Image&)> didFinishPicking;
  std::function<void()> didCancel;

  // The person takes (or chooses) `image`.
  void takePicture(const Image& image) {
    if (didFinishPicking) didFinishPicking(image);
  }
  void cancel() {
    if (didCancel) return didCancel();
    if (presentingViewController()) dismiss(true);
  }
};

}  // namespace zorb::ui
