/*
 * Answers a presented photo picker with the identifiers of files chosen in a dialog and stored in
 * the library. `install` hooks the recorder, `choose` shows the dialog, and its callback runs
 * `addPictures` and passes the result to the picker.
 */
#include "platform/desktop/desktop_photo_picker.h"

#include <cstdint>
#include <utility>

#include "platform/ui/views/ui_thread.h"

namespace zorb::desktop {
namespace {

// Larger files are no photos a person attaches; they are left out unread.
constexpr std::uintmax_t kLargestPicture = 64u << 20;

}  // namespace

void DesktopPhotoPicker::install(ui::SystemRecorder& system) {
  // A handler set earlier is kept and runs first, so installing adds to it.
  system.presented = [this, before = std::move(system.presented)](const std::shared_ptr<ui::ViewController>& controller) {
    if (before) before(controller);
    if (auto picker = std::dynamic_pointer_cast<ui::PhotosPickerController>(controller)) choose(picker);
  };
}

void DesktopPhotoPicker::choose(const std::shared_ptr<ui::PhotosPickerController>& picker) {
  ZORB_ASSERT_UI_THREAD();
  // Only a limit of exactly 1 gives a single choice; 0 or 5 both allow several files.
  DesktopFileChooser::Request request{.action = DesktopFileChooser::Action::open,
                                      .title = kTitle,
                                      .multiple = picker->selectionLimit != 1,
                                      .mimeTypes = {"image/png", "image/jpeg", "image/webp"},
                                      .folder = folder_};
  std::weak_ptr<ui::PhotosPickerController> weak = picker;
  std::weak_ptr<int> alive = alive_;
  DesktopFileChooser::show(parent_, std::move(request), [this, alive, weak](std::vector<std::filesystem::path> files) {
    auto picker = weak.lock();
    // Checked before `addPictures`, since the captured `this` is valid only while `alive_` exists.
    if (!picker || alive.expired()) return;
    picker->pick(addPictures(files));
  });
}

std::vector<std::string> DesktopPhotoPicker::addPictures(const std::vector<std::filesystem::path>& files) {
  std::vector<std::string> identifiers;
  for (const std::filesystem::path& file : files) {
    // A file that can't be read or stored is skipped: three files with a bad second one give two
    // identifiers.
    auto bytes = DesktopFileChooser::readChosen(file, kLargestPicture);
    if (!bytes) continue;
    auto asset = library_.addImageData(*bytes);
    if (asset.ok()) identifiers.push_back(asset->localIdentifier);
  }
  return identifiers;
}

}  // namespace zorb::desktop
