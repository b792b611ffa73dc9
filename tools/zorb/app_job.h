// The app program's start-up job: runs the app's launch as the system would
// (the application delegate's launch sequence, then the scene's connection
// with the window and the root view controller) with a way in: a URL the
// scene opens, a universal link, or the notification the app was launched
// with. It prints what was routed and what the app opened:
//
//   zorb open --open-url "orda-zorb://voice-mode"
//   zorb open --universal-link "https://zorb.example/chat/abc" --png out.png
//   zorb open --notification tapped.json
//
//   zorb open --intent ask < answers.txt
//
// Printed on standard output: "routing: <what>" for each way in, then one
// "opened: <what>" line for each thing the app opened (the main screen's
// calls) and "alert: <title>: <message>" for each alert; finally
// "screen: <sign-in|main>" and, with --png, where the window was drawn. The
// ask intent prints each spoken prompt as "Zorb: <prompt>" and each answer
// read from standard input as "you: <answer>", and how it ended. The
// app log goes to standard error. Settings persist in the app home's
// Documents/settings.json; the backend is --backend or a development
// backend started in the program.
//
// While it runs, the app listens on its channel (platform/appchannel) in
// the app home: a link handed over there is opened in the running scene and
// an intent is run, each printed as "routing: ..." as at the start.
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include <string>

#include "platform/foundation/json_document.h"
#include "tools/zorb/app_run.h"

namespace zorb::tools {

// Reads a notification's user info from a JSON file; the error names the file.
Result<foundation::Json> readNotificationFile(const std::string& path);

// Hands a link or an intent to the app already running with this home.
// True when it took it, false when no app runs there.
Result<bool> forwardToRunningApp(const foundation::AppHome& home, const OpenCommand& command);

void startAppJob(JobStart start, const OpenCommand& command);

}  // namespace zorb::tools
