// DesktopShareSaver: the share sheet as saving to a file. When the app
// shows the system's share sheet, the desktop's save chooser opens in the
// desktop's folder instead; what is shared is written to the file the
// person names: a shared file (a path or a file: URL, when it is the only
// item) is copied, texts and links are written one a line. The sheet then
// ends as completed with the save-to-files activity, or as cancelled when
// the person cancels or the file cannot be written.
//
// Threading: the thread that owns GTK (the window's main-loop thread); the
// file is written there. It starts no thread of its own. `install` wires a
// window's recorder, which must outlive the saver; a chooser answered after
// the saver went changes nothing.
//
//   DesktopShareSaver shares(gtkWindow);
//   shares.install(window.system());
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_file_chooser.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::desktop {

class DesktopShareSaver {
 public:
  // The title of the chooser it shows, and the activity a saved share
  // completes with.
  static constexpr const char* kTitle = "Save Shared Items";
  static constexpr const char* kActivityType = "com.apple.DocumentManagerUICore.SaveToFiles";

  // Shows the chooser over `parent` (may be null), starting in `folder`
  // (none: the desktop's).
  explicit DesktopShareSaver(GtkWindow* parent, std::filesystem::path folder = {})
      : parent_(parent), folder_(std::move(folder)) {}

  // Makes `system` show the save chooser for every share sheet it shows.
  void install(ui::SystemRecorder& system);
  // Shows the chooser for share sheet number `index` of `system`.
  void save(ui::SystemRecorder& system, std::size_t index);

  // The shared file, when the items are one path or file: URL of an
  // existing regular file.
  static std::optional<std::filesystem::path> sharedFile(const std::vector<std::string>& items);
  // Writes `items` to `destination`: the shared file's copy, else the
  // items one a line. False when it could not be written.
  static bool write(const std::vector<std::string>& items, const std::filesystem::path& destination);

 private:
  GtkWindow* parent_;
  std::filesystem::path folder_;
  // Choosers still open hold this weakly: their answer is dropped once it goes.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zorb::desktop
