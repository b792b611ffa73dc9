// Lines a person types on a terminal, read with libedit's line editing and
// a history kept from run to run, as a shell keeps its own.
//
// While an editor lives it takes Ctrl-C (SIGINT) over: a Ctrl-C while a
// line is typed abandons that line as a shell does ("^C" after it, then a
// fresh prompt); at other times it is noted for the program to act on
// (ctrlCPressed()). The history holds the newest 1000 lines (a longer line,
// a paste, is not kept) in a file only the owner may read: what a person
// typed is theirs. Lines are read and shown in UTF-8 whatever the program's
// locale.
//
// The prompt and the line typed show on standard output, or on the
// terminal typed on when standard output is not a terminal.
//
// One editor at a time. readLine() blocks: call it on a thread of its own
// (SIGINT is blocked there); the rest on the thread that made the editor.
//
//   LineEditor editor(home / "history", [](const std::string& problem) { ... });
//   while (std::optional<std::string> line = editor.readLine("> ")) editor.keep(*line);
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <signal.h>

namespace zorb::cli {

class LineEditor {
 public:
  // What goes wrong with the history file ("... cannot be kept in FILE").
  using Problem = std::function<void(const std::string& problem)>;

  // Takes Ctrl-C over and reads the history in `historyFile` (none yet is
  // no problem; one larger than its lines can make is not read).
  LineEditor(std::filesystem::path historyFile, Problem problem);
  // Gives Ctrl-C back as it was.
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // The next line typed after `prompt`; none at Ctrl-D or the input's end.
  // A Ctrl-C from before the call is not this line's.
  std::optional<std::string> readLine(const char* prompt);
  // Adds `line` to the history and saves it.
  void keep(const std::string& line);

  // Whether Ctrl-C was pressed since forgetCtrlC(), outside readLine().
  bool ctrlCPressed() const;
  void forgetCtrlC();

 private:
  std::filesystem::path historyFile_;
  Problem problem_;
  struct sigaction before_ = {};
  // The terminal typed on, when standard output is not one.
  std::FILE* terminal_ = nullptr;
};

}  // namespace zorb::cli
