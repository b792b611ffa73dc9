// The app program's issue-report job (`zorb --report-issue TEXT [PROMPT]`):
// signs in through the session job (a development backend in-process on
// loopback, or --backend), sends PROMPT through the conversation store,
// prints "final: <reply>", then opens the report-issue sheet on that reply
// (categories shown), types TEXT into it and taps Submit. It prints
// "report: sent" once the backend took the report, or "report: failed:
// <error>" with the sheet back at its start and the text kept, and fails.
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

inline constexpr const char* kReportIssuePrompt = "Hello Zorb! What can you do?";

struct ReportIssueJobOptions {
  std::optional<BackendOrigin> backend;
  std::string prompt = kReportIssuePrompt;
  // What is typed into the sheet.
  std::string text;
};

void startReportIssueJob(runtime::MainLoop& loop, const foundation::AppHome& home, ReportIssueJobOptions options,
                         std::function<void(int status)> done);

}  // namespace zorb::tools
