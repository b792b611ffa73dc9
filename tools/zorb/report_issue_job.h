// The app program's issue-report job (`zorb report TEXT [PROMPT]`):
// starts the app (against a development backend in-process on loopback, or
// --backend), signs in as the session job does, sends PROMPT through the
// composer, prints "final: <reply>", then opens the report sheet through the
// reply's own menu ("More Actions Menu", "Report Issue"), types TEXT into
// it and taps Submit. It prints "report: sent" once the backend took the
// report, or "report: failed: <error>" as the sheet shows it (the sheet is
// back at its start, the text kept) and fails.
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include "tools/zorb/app_run.h"

namespace zorb::tools {

inline constexpr const char* kReportIssuePrompt = "Hello Zorb! What can you do?";

void startReportIssueJob(JobStart start, const ReportCommand& command);

}  // namespace zorb::tools
