// The app program's main job: signs in (stored credentials, else a new
// anonymous account) through the session job, sends one prompt through the
// conversation store, prints the reply as it streams in, then the final
// text and the conversation id.
//
//   zorb                      the default prompt, against a development
//                             backend started in-process on loopback
//   zorb "What is a fox?"     that prompt
//   zorb --backend URL ...    that backend instead
//
// Prints "reply: " followed by the streamed text as it arrives, then
// "final: <text>" and "conversation: <id>"; with `readAloudWav`, the reply is
// then read aloud through the virtual loudspeaker, which writes what played
// to that file, and "read aloud: <file>" is printed; on a terminal, control
// characters of what the server sent are shown escaped (terminal_text.h).
// After sign-in the backend's model list is refreshed; with a model mode the
// first model of that mode is chosen and "model: <id>" printed, and the turn
// asks for it. A session the server rejects ends as session_job.h says. Runs on the
// program's main loop; `done` receives the exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/app_home.h"
#include "platform/runtime/main_loop.h"
#include "tools/zorb/command_line.h"

namespace zorb::tools {

inline constexpr const char* kDefaultPrompt = "Hello Zorb! What can you do?";

struct ChatJobOptions {
  std::optional<BackendOrigin> backend;
  // Must be UTF-8: the job fails before any remote call otherwise.
  std::string prompt = kDefaultPrompt;
  std::optional<std::string> readAloudWav;
  // The answering mode to pick (through the model picker's choice) from the
  // backend's model list before the turn; none: the server's default.
  std::optional<std::string> model;
};

void startChatJob(runtime::MainLoop& loop, const foundation::AppHome& home, ChatJobOptions options,
                  std::function<void(int status)> done);

}  // namespace zorb::tools
