// The program's text on the terminal: what the backend controls, made safe
// to show there (tools/cli/terminal_text.h), and where the program's own
// messages to the person go.
//
// Use from the main thread.
//
//   TerminalText(personMessages()).print("zorb: " + error.describe() + "\n");
#pragma once

#include <cstdio>
#include <string>

#include "tools/cli/terminal_text.h"

namespace zorb::tools {

using cli::completeUtf8Prefix;
using cli::escapeControlCharacters;
using cli::TerminalText;

// Where the program's own messages to the person go (its errors, progress
// and status lines): standard error, or the terminal once the app's log has
// taken standard error over (terminal_conversation.h). Set on the main
// thread before the job starts.
inline std::FILE* messagesToPerson = stderr;
inline std::FILE* personMessages() { return messagesToPerson; }
inline void setPersonMessages(std::FILE* stream) { messagesToPerson = stream; }

// Prints `line` on standard output as a line of its own, at once.
inline void sayLine(const std::string& line) {
  TerminalText(stdout).print(line + "\n");
  std::fflush(stdout);
}

}  // namespace zorb::tools
