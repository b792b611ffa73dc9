// The app program's sidebar job: signs in (as the session job does), loads
// the first page of the history into the conversation store, optionally
// searches it, and prints the rows the conversation sidebar shows: the
// sections, each row's title, date line, audio and pin marks. With a PNG
// path it draws the sidebar column to that file instead.
//
//   zorb --sidebar [--search TEXT] [--sign-in-google] [--seed-conversations N]
//   zorb --png FILE --page sidebar [--dark] [--size WxH] [--search TEXT] ...
//
// `--seed-conversations N` gives each new account of the development
// backend the job starts a generated history of N conversations.
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/app_home.h"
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
  // Draws the column to this file instead of printing.
  std::optional<std::string> pngPath;
  bool dark = false;
  std::pair<double, double> size{390, 844};
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
};

void startSidebarJob(runtime::MainLoop& loop, const foundation::AppHome& home, SidebarJobOptions options,
                     std::function<void(int status)> done);

}  // namespace zorb::tools
