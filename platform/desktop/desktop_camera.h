// DesktopCamera: the camera as the desktop's file chooser. When the app
// presents the system's camera (an ImagePickerController whose source is
// the camera), the person chooses a picture file (PNG, JPEG, WebP) as the
// photo taken, which the camera hands to its owner as a shot would be; the
// owner closes it. A cancelled chooser, or a file that is no picture, is a
// cancel of the camera, so that its full-screen cover never stays up with
// nothing in it.
//
// Threading: the thread that owns GTK (the window's main-loop thread); the
// chosen file is read and decoded there (a picture of a few megabytes). It
// starts no thread of its own. `install` wires a window's recorder, which
// must outlive the camera; a chooser answered after the camera went
// changes nothing.
//
//   DesktopCamera camera(gtkWindow);
//   camera.install(window.system());
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/ui/core/image.h"
#include "platform/ui/views/image_picker_controller.h"
#include "platform/ui/views/system_recorder.h"

extern "C" {
typedef struct _GtkWindow GtkWindow;
}

namespace zorb::desktop {

class DesktopCamera {
 public:
  // The title of the chooser it shows.
  static constexpr const char* kTitle = "Take Photo";

  // Shows the chooser over `parent` (may be null, else it must outlive the
  // camera), starting in `folder` (none: the person's pictures).
  explicit DesktopCamera(GtkWindow* parent, std::filesystem::path folder = {})
      : parent_(parent), folder_(std::move(folder)) {}

  // Makes `system` show this chooser for every camera presented (its
  // `presented`), after whatever it showed before.
  void install(ui::SystemRecorder& system);
  // Shows the chooser for `camera`, which gets the photo once the person
  // answers (nothing if it is gone or closed by then).
  void shoot(const std::shared_ptr<ui::ImagePickerController>& camera);
  // The picture in `file`; none when it is no picture or too large.
  static std::optional<ui::Image> photoIn(const std::filesystem::path& file);

 private:
  GtkWindow* parent_;
  std::filesystem::path folder_;
  // Choosers still open hold this weakly: their answer is dropped once it goes.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zorb::desktop
