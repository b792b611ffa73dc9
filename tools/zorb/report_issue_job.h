// The app program's issue-report job (`zorb --report-issue TEXT [PROMPT]`):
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

inline constexpr const char* kReportIssuePrompt = "Hello Zorb! What can you do?";

struct ReportIssueJobOptions {
  std::optional<BackendOrigin> backend;
  std::string prompt = kReportIssuePrompt;
  // What is typed into the sheet.
  std::string text;
  // The measurer of the app window's text (required).
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
};

void startReportIssueJob(runtime::MainLoop& loop, const foundation::AppHome& home, foundation::UserDefaults& defaults,
                         ReportIssueJobOptions options, std::function<void(int status)> done);

}  // namespace zorb::tools
