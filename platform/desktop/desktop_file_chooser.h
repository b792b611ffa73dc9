// DesktopFileChooser: the desktop's file chooser (GTK's dialog), for
// opening files or saving one, shown without blocking: the choice comes
// back through a callback while the main loop goes on.
//
// Threading: the thread that owns GTK (the window's main-loop thread);
// `done` runs there, once. It starts no thread of its own. The dialog
// lives until the person answers; whatever `done` refers to it must hold
// weakly.
//
//   DesktopFileChooser::show(window, {.action = Action::open, .title = "Choose a photo",
//                                     .mimeTypes = {"image/png"}},
//                            [](std::vector<std::filesystem::path> files) { ... });
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern "C" {
typedef struct _GtkWindow GtkWindow;
}

namespace zorb::desktop {

class DesktopFileChooser {
 public:
  enum class Action { open, save };
  struct Request {
    Action action = Action::open;
    std::string title;
    // Opening: whether several files may be chosen, and of which types
    // (none: any file). It starts in `folder`, else the person's pictures
    // folder, else the home folder.
    bool multiple = false;
    std::vector<std::string> mimeTypes;
    // Saving: the name offered; it starts in `folder`, else the desktop's
    // folder. An existing file is replaced only once the
    // person agrees.
    std::string suggestedName;
    std::filesystem::path folder;
  };

  // Shows the chooser over `parent` (may be null). `done` gets the chosen
  // files, nothing when the person cancels or closes it. The dialog's
  // title is `request.title`, by which a person (or a test) finds it.
  static void show(GtkWindow* parent, Request request, std::function<void(std::vector<std::filesystem::path>)> done);

  // The folder files are saved to unless one is named: the desktop's, else
  // the home folder.
  static std::filesystem::path desktopFolder();

  // The bytes of a chosen file of at most `largest` bytes; none for a
  // larger one (left unread), a missing or an unreadable one.
  static std::optional<std::vector<std::uint8_t>> readChosen(const std::filesystem::path& file, std::uintmax_t largest);
};

}  // namespace zorb::desktop
