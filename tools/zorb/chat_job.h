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
// "final: <text>", then "conversation: <id>"; with --json one JSON object a
// line per event instead (terminal_conversation.h). On a terminal (standard
// input and output) with no prompt, --json or --read-aloud, it holds a
// conversation instead. With --conversation ID the turns continue that
// stored conversation, opened as a link to it opens it. Messages to the
// person go to personMessages() (terminal_text.h). With --read-aloud FILE,
// the reply is then read aloud through the virtual loudspeaker, which
// writes what played to that file, and "read aloud: <file>" is printed; on
// a terminal, control characters of what the server sent are shown escaped
// (terminal_text.h). With --model MODE the first model of that mode is
// picked in the toolbar's model menu and "model: <id>" printed, and the
// turn asks for it. A session the server rejects is signed out with the
// app's alert, and the next run starts as a new user. Runs on the program's
// main loop; the job's `done` receives the exit status.
#pragma once

#include "tools/zorb/app_run.h"

namespace zorb::tools {

inline constexpr const char* kDefaultPrompt = "Hello Zorb! What can you do?";

void startChatJob(JobStart start, const ChatCommand& command);

}  // namespace zorb::tools
