// The app program's sidebar job: starts the app and signs in as the
// session job does, opens the conversation sidebar with the top bar's
// button, types the search text into its search field, and prints the rows
// the sidebar shows: the sections, each row's title, date line, conversation id
// (what `--conversation ID` continues), audio and
// pin marks. With a PNG path it draws the app's window with the sidebar
// open to that file instead.
//
//   zorb sidebar [--search TEXT] [--sign-in-google] [--seed-conversations N]
//   zorb sidebar --png FILE [--dark] [--size WxH] [--search TEXT] ...
//
// `--seed-conversations N` gives each new account of the development
// backend the job starts a generated history of N conversations. An
// anonymous session has no sidebar: "sidebar: empty ...". A history that
// does not load (a failed call, a session the server rejects) ends the job
// with the reason on standard error and status 1.
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include "tools/zorb/app_run.h"

namespace zorb::tools {

void startSidebarJob(JobStart start, const SidebarCommand& command);

}  // namespace zorb::tools
