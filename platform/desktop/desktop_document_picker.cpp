#include "platform/desktop/desktop_document_picker.h"

#include <cstdio>
#include <utility>

#include "platform/ui/views/ui_thread.h"

namespace zorb::desktop {

void DesktopDocumentPicker::install(ui::SystemRecorder& system) {
  system.presented = [this, before = std::move(system.presented)](const std::shared_ptr<ui::ViewController>& controller) {
    if (before) before(controller);
    if (auto picker = std::dynamic_pointer_cast<ui::DocumentPickerViewController>(controller)) choose(picker);
  };
}

void DesktopDocumentPicker::choose(const std::shared_ptr<ui::DocumentPickerViewController>& picker) {
  ZORB_ASSERT_UI_THREAD();
  // The picker checks the types of what is chosen; the chooser lists every
  // file, as the types it opens are uniform types, not MIME types.
  DesktopFileChooser::Request request{.action = DesktopFileChooser::Action::open,
                                      .title = kTitle,
                                      .multiple = picker->allowsMultipleSelection,
                                      .folder = folder_};
  std::weak_ptr<ui::DocumentPickerViewController> weak = picker;
  std::weak_ptr<int> alive = alive_;
  DesktopFileChooser::show(parent_, std::move(request), [alive, weak](std::vector<std::filesystem::path> files) {
    auto picker = weak.lock();
    if (!picker || alive.expired() || !picker->presentingViewController()) return;
    std::vector<std::string> urls;
    for (const std::filesystem::path& file : files) urls.push_back(fileURL(file));
    if (urls.empty() || !picker->pick(urls)) picker->cancel();
  });
}

std::string DesktopDocumentPicker::fileURL(const std::filesystem::path& file) {
  // Everything but the unreserved characters and the path's slashes is
  // percent-encoded, so that a name with spaces, '#' or '?' stays one path.
  std::string url = "file://";
  for (const unsigned char c : file.string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      url += escaped;
    }
  }
  return url;
}

}  // namespace zorb::desktop
