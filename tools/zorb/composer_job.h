// The input bar's pictures: signs in through the session job, types the
// prompt into the composer's text field model, draws the bar, presses send,
// draws the stop state while the reply streams, and draws the bar after the
// reply. Each state is drawn light and dark, on a phone (390 x 844) and a
// tablet (1024 x 1366), as composer_<state>_<screen>.png in the folder.
//
//   zorb --png-composer renders "What is a fox?"
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/app_home.h"
#include "platform/runtime/main_loop.h"
#include "tools/zorb/command_line.h"

namespace zorb::tools {

struct ComposerJobOptions {
  std::optional<BackendOrigin> backend;
  std::string directory;
  std::string prompt;
};

void startComposerJob(runtime::MainLoop& loop, const foundation::AppHome& home, ComposerJobOptions options,
                      std::function<void(int status)> done);

}  // namespace zorb::tools
