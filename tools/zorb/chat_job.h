// The app program's main job: starts the app, signs in as a person would
// (the stored session, else "Skip" on the sign-in screen for a new
// anonymous account), types the prompt into the composer and taps Send,
// prints the reply, then the conversation id.
//
//   zorb                      on a terminal: a conversation, line by line;
//                             else the default prompt, against a
//                             development backend started in-process on
//                             loopback
//   zorb "What is a fox?"     that prompt
//   zorb --backend URL ...    that backend instead
//
// Prints the reply once: on a terminal the text as it streams in, else
// "final: <text>", then "conversation: <id>"; with `json` one JSON object a
// line per event instead (terminal_conversation.h). On a terminal with no
// prompt, `interactive` holds a conversation instead. With `conversationId`
// the turns continue that stored conversation, opened as a link to it
// opens it. Messages to the person go to personMessages() (terminal_text.h).
// With `readAloudWav`, the reply is
// then read aloud through the virtual loudspeaker, which writes what played
// to that file, and "read aloud: <file>" is printed; on a terminal, control
// characters of what the server sent are shown escaped (terminal_text.h).
// With a model mode the first model of that mode is picked in the toolbar's
// model menu and "model: <id>" printed, and the turn asks for it. A session
// the server rejects is signed out with the app's alert, and the next run
// starts as a new user. Runs on the program's main loop; `done` receives the
// exit status.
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

inline constexpr const char* kDefaultPrompt = "Hello Zorb! What can you do?";

struct ChatJobOptions {
  std::optional<BackendOrigin> backend;
  // Must be UTF-8: the job fails before any remote call otherwise; none:
  // the default prompt.
  std::optional<std::string> prompt;
  // Holds a conversation on the terminal (terminal_conversation.h) instead
  // of sending one prompt.
  bool interactive = false;
  // The stored conversation (its server id) the turns go into; none: a new one.
  std::optional<std::string> conversationId;
  // One JSON object a line per event on standard output.
  bool json = false;
  std::optional<std::string> readAloudWav;
  // The answering mode to pick (through the model picker's choice) from the
  // backend's model list before the turn; none: the server's default.
  std::optional<std::string> model;
  // The measurer of the app window's text (required).
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
};

void startChatJob(runtime::MainLoop& loop, const foundation::AppHome& home, foundation::UserDefaults& defaults,
                  ChatJobOptions options,
                  std::function<void(int status)> done);

}  // namespace zorb::tools
