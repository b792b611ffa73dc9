// DesktopDocumentPicker: the document picker as the desktop's file chooser.
// When the app presents the system's document picker (a
// DocumentPickerViewController), the person chooses files instead; the
// picker gets their file URLs, as a pick of the files where they live
// would give. A cancelled or closed chooser cancels the picker; a choice
// the picker refuses (a file of a type it does not open) cancels it too,
// so that it never stays open with no chooser over it.
//
// Threading: the thread that owns GTK (the window's main-loop thread). It
// starts no thread of its own. `install` wires a window's recorder, which
// must outlive the picker, beside what the recorder already tells of
// presented controllers; a chooser answered after the picker went changes
// nothing.
//
//   DesktopDocumentPicker files(gtkWindow);
//   files.install(window.system());
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_file_chooser.h"
#include "platform/ui/views/document_picker_view_controller.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::desktop {

class DesktopDocumentPicker {
 public:
  // The title of the chooser it shows.
  static constexpr const char* kTitle = "Choose Files";

  // Shows the chooser over `parent` (may be null), starting in `folder`
  // (none: the chooser's own start). The parent must outlive the picker.
  explicit DesktopDocumentPicker(GtkWindow* parent, std::filesystem::path folder = {})
      : parent_(parent), folder_(std::move(folder)) {}

  // Makes `system` show this chooser for every document picker presented,
  // after whatever it did for presented controllers before.
  void install(ui::SystemRecorder& system);
  // Shows the chooser for `picker`, which gets the pick (or the cancel)
  // once the person answers (nothing if it is gone by then).
  void choose(const std::shared_ptr<ui::DocumentPickerViewController>& picker);
  // The file URL of `file` ("file:///home/me/Notes%20today.txt").
  static std::string fileURL(const std::filesystem::path& file);

 private:
  GtkWindow* parent_;
  std::filesystem::path folder_;
  // Choosers still open hold this weakly: their answer is dropped once it goes.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zorb::desktop
