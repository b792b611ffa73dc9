// The app program's sidebar job: starts the app and signs in as the
// session job does, opens the conversation sidebar with the top bar's
// button, types the search text into its search field, and prints the rows
// the sidebar shows: the sections, each row's title, date line, conversation id
// (what `--conversation ID` continues), audio and
// pin marks. With a PNG path it draws the app's window with the sidebar
// open to that file instead.
//
//   zorb --sidebar [--search TEXT] [--sign-in-google] [--seed-conversations N]
//   zorb --png FILE --page sidebar [--dark] [--size WxH] [--search TEXT] ...
//
// `--seed-conversations N` gives each new account of the development
// backend the job starts a generated history of N conversations. An
// anonymous session has no sidebar: "sidebar: empty ...". A history that
// does not load (a failed call, a session the server rejects) ends the job
// with the reason on standard error and status 1.
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"
#include "tools/zorb/command_line.h"

namespace zorb::ui {
class FreeTypeTextMeasurer;
}

namespace zorb::tools {

struct SidebarJobOptions {
  std::optional<BackendOrigin> backend;
  std::optional<std::string> googleIdToken;
  std::optional<std::string> search;
  int seedConversations = 0;
  // Draws the window to this file instead of printing.
  std::optional<std::string> pngPath;
  bool dark = false;
  std::pair<double, double> size{390, 844};
  // The measurer of the app window's text (required).
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
};

void startSidebarJob(runtime::MainLoop& loop, const foundation::AppHome& home, foundation::UserDefaults& defaults,
                     SidebarJobOptions options, std::function<void(int status)> done);

}  // namespace zorb::tools
