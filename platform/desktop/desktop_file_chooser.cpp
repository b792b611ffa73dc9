/*
 * Builds a modal GTK dialog for opening or saving and hands the chosen paths to a callback. `show`
 * returns at once; the answer comes later through `answered`, as an empty list unless the person
 * accepted. Until then the callback lives on the heap, owned by the signal connection.
 * `readChosen` stands apart from the dialog and loads a chosen file whole, within a size limit.
 */
#include "platform/desktop/desktop_file_chooser.h"

#include <gtk/gtk.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "platform/ui/views/ui_thread.h"

namespace zorb::desktop {
namespace {

using Done = std::function<void(std::vector<std::filesystem::path>)>;

void answered(GtkDialog* dialog, gint response, gpointer user) {
  // Answers once: the dialog goes (freeing the handler's copy) before the
  // choice is handed on.
  Done done = std::exchange(*static_cast<Done*>(user), nullptr);
  // A second response finds the callback already taken and stops here.
  if (!done) return;
  std::vector<std::filesystem::path> files;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* name = names; name; name = name->next) {
      // The path copies the name, so the string, which GTK leaves to the caller, can be freed
      // right after.
      files.emplace_back(static_cast<const char*>(name->data));
      g_free(name->data);
    }
    g_slist_free(names);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
  done(std::move(files));
}

}  // namespace

std::filesystem::path DesktopFileChooser::desktopFolder() {
  // GLib gives null when no such folder is set, and a configured folder may not exist, so both are
  // checked before falling back to the home folder.
  const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  if (desktop && g_file_test(desktop, G_FILE_TEST_IS_DIR)) return desktop;
  return g_get_home_dir();
}

void DesktopFileChooser::show(GtkWindow* parent, Request request, Done done) {
  ZORB_ASSERT_UI_THREAD();
  const bool save = request.action == Action::save;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      request.title.c_str(), parent, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // Local files only, so that each choice has a file name for `answered` to collect.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    const std::filesystem::path folder = request.folder.empty() ? desktopFolder() : request.folder;
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    // Sets the text of the name field, which need not name an existing file.
    gtk_file_chooser_set_current_name(chooser, request.suggestedName.c_str());
  } else {
    // In the person's pictures (or the named folder), not among recent files.
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    // A folder in the request is used without a check; the pictures folder must exist, else the
    // home folder is used.
    const std::filesystem::path folder =
        !request.folder.empty() ? request.folder
        : pictures && g_file_test(pictures, G_FILE_TEST_IS_DIR) ? std::filesystem::path(pictures)
                                                                 : std::filesystem::path(g_get_home_dir());
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    if (!request.mimeTypes.empty()) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, request.title.c_str());
      for (const std::string& type : request.mimeTypes) gtk_file_filter_add_mime_type(filter, type.c_str());
      // The chooser takes over the new filter's floating reference, so there is nothing to unref
      // here.
      gtk_file_chooser_add_filter(chooser, filter);
    }
  }
  // A dialog destroyed unanswered (with its parent) frees the handler
  // without calling it.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(answered), new Done(std::move(done)),
      [](gpointer user, GClosure*) { delete static_cast<Done*>(user); }, GConnectFlags(0));
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
}

std::optional<std::vector<std::uint8_t>> DesktopFileChooser::readChosen(const std::filesystem::path& file,
                                                                       std::uintmax_t largest) {
  std::error_code error;
  // The error code replaces an exception, so a missing file gives none. The size is checked before
  // opening: with `largest` at 100, a file of 100 bytes is read and one of 101 is not.
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > largest) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace zorb::desktop
