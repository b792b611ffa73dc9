// DesktopPhotoPicker: the photo picker as the desktop's file chooser. When
// the app presents the system's photo picker (a PhotosPickerController),
// the person chooses picture files instead; each one that is a picture the
// photo library can hold (PNG, JPEG, WebP) is added to the library, and the
// picker hands back the new items' identifiers, as a pick in the library
// would. A cancelled chooser is an empty pick; files that are no pictures
// are left out.
//
// Threading: the thread that owns GTK (the window's main-loop thread); the
// chosen files are read and stored there (pictures of a few megabytes). It
// starts no thread of its own. `install` wires a window's recorder, which
// must outlive the picker; a chooser answered after the picker went
// changes nothing.
//
//   DesktopPhotoPicker photos(library, gtkWindow);
//   photos.install(window.system());
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_file_chooser.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/views/photos_picker_controller.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::desktop {

class DesktopPhotoPicker {
 public:
  // The title of the chooser it shows.
  static constexpr const char* kTitle = "Choose Photos";

  // Adds picked pictures to `library`; shows the chooser over `parent`
  // (may be null), starting in `folder` (none: the person's pictures).
  // Library and parent must outlive the picker.
  DesktopPhotoPicker(photos::PhotoLibrary& library, GtkWindow* parent, std::filesystem::path folder = {})
      : library_(library), parent_(parent), folder_(std::move(folder)) {}

  // Makes `system` show this chooser for every photo picker presented (its
  // `presented`).
  void install(ui::SystemRecorder& system);
  // Shows the chooser for `picker`, which gets the pick once the person
  // answers (nothing if it is gone by then).
  void choose(const std::shared_ptr<ui::PhotosPickerController>& picker);
  // Adds the pictures among `files` to the library: their identifiers, in
  // the files' order.
  std::vector<std::string> addPictures(const std::vector<std::filesystem::path>& files);

 private:
  photos::PhotoLibrary& library_;
  GtkWindow* parent_;
  std::filesystem::path folder_;
  // Choosers still open hold this weakly: their answer is dropped once it goes.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zorb::desktop
