/*
 * Writes the items of a share sheet to a file the person names, then finishes the share. `save`
 * suggests a name, shows the dialog and hands the answer to `write`, which copies a file or writes
 * text depending on `sharedFile`, asked once for the name and again at writing time.
 */
#include "platform/desktop/desktop_share_saver.h"

#include <glib.h>

#include <fstream>

#include "platform/ui/views/ui_thread.h"

namespace zorb::desktop {

void DesktopShareSaver::install(ui::SystemRecorder& system) {
  system.shares.presented = [this, &system](std::size_t index) { save(system, index); };
}

std::optional<std::filesystem::path> DesktopShareSaver::sharedFile(const std::vector<std::string>& items) {
  if (items.size() != 1) return std::nullopt;
  std::filesystem::path file = items.front();
  // Decodes the URL into a local path, a `%20` coming out as a space; one that GLib can't convert
  // means there is no file to copy.
  if (items.front().rfind("file:", 0) == 0) {
    gchar* name = g_filename_from_uri(items.front().c_str(), nullptr, nullptr);
    if (!name) return std::nullopt;
    file = name;
    g_free(name);
  }
  std::error_code error;
  if (!file.is_absolute() || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
  return file;
}

bool DesktopShareSaver::write(const std::vector<std::string>& items, const std::filesystem::path& destination) {
  std::error_code error;
  if (auto file = sharedFile(items)) {
    if (std::filesystem::equivalent(*file, destination, error)) return true;
    return std::filesystem::copy_file(*file, destination, std::filesystem::copy_options::overwrite_existing, error);
  }
  std::string text;
  for (const std::string& item : items) text += item + "\n";
  // Written beside the destination first, so a failed write leaves what
  // was there.
  std::filesystem::path partial = destination;
  // `+=` adds no separator: `notes.txt` becomes `notes.txt.partial` in the same folder, so the
  // rename below stays within one directory.
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes, so an error that shows only then, such as a full disk, is caught by the
    // check that follows.
    out.close();
    if (!out) {
      std::filesystem::remove(partial, error);
      return false;
    }
  }
  std::filesystem::rename(partial, destination, error);
  if (error) std::filesystem::remove(partial, error);
  return !error;
}

void DesktopShareSaver::save(ui::SystemRecorder& system, std::size_t index) {
  ZORB_ASSERT_UI_THREAD();
  if (index >= system.shares.size()) return;
  // A copy, since the answer may come long after this returns and the recorder's list may have
  // changed by then.
  const std::vector<std::string> items = system.shares[index].items;
  const auto file = sharedFile(items);
  DesktopFileChooser::Request request{.action = DesktopFileChooser::Action::save,
                                      .title = kTitle,
                                      .suggestedName = file ? file->filename().string() : "Shared.txt",
                                      .folder = folder_};
  std::weak_ptr<int> alive = alive_;
  DesktopFileChooser::show(parent_, std::move(request),
                           [alive, &system, index, items](std::vector<std::filesystem::path> chosen) {
                             if (alive.expired()) return;
                             // A cancelled dialog gives an empty list, which ends the share
                             // unsaved without calling `write`.
                             const bool saved = !chosen.empty() && write(items, chosen.front());
                             system.finishShare(index, saved, saved ? std::optional<std::string>(kActivityType)
                                                                    : std::nullopt);
                           });
}

}  // namespace zorb::desktop
