// Text the backend controls, made safe to show on a terminal.
//
// A terminal acts on control characters: escape sequences in a reply could
// retitle the window, clear the screen, move the cursor or write the
// clipboard. When the output is a terminal, control characters (C0 but for
// newline and tab, DEL, and the C1 controls U+0080 to U+009F) are shown
// escaped as visible text ("\x1b", "\u009b"), and so are bytes that are not
// UTF-8 ("\xff"); other text is unchanged. A pipe or a file gets the text
// exactly as it came.
//
// Pure functions and a small printer; use from one thread.
//
//   TerminalText out(stdout);
//   out.print(reply);   // "\x1b]0;title\x07" shows as text on a terminal
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zorb::cli {

// `text` with every control character (C0 but newline and tab, DEL, C1, and
// the bidirectional formatting characters) and every byte that is not part
// of a UTF-8 character written visibly escaped.
std::string escapeControlCharacters(std::string_view text);

// How many bytes at the start of `text` end on a character boundary: an
// incomplete UTF-8 sequence at its end (at most 3 bytes) is left out.
std::size_t completeUtf8Prefix(std::string_view text);

class TerminalText {
 public:
  // Escapes when `stream` is a terminal.
  explicit TerminalText(std::FILE* stream);
  // For tests: escapes or not, as told.
  TerminalText(std::FILE* stream, bool escape) : stream_(stream), escape_(escape) {}

  // The text as it will be written.
  std::string shown(std::string_view text) const;
  void print(std::string_view text) const;

 private:
  std::FILE* stream_;
  bool escape_;
};

}  // namespace zorb::cli
