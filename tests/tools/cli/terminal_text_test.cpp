/*
 * Pins how text is prepared for a terminal: bytes the terminal would act on come out as visible
 * escapes, while newlines, tabs and printable UTF-8 pass unchanged. A second table covers text
 * that arrives in pieces, where the count returned stops before an unfinished character.
 */
#include "tools/cli/terminal_text.h"

#include <gtest/gtest.h>

namespace zorb::cli {
namespace {

TEST(TerminalTextTest, ControlCharactersAndBrokenBytesShowAsText) {
  static const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"plain words, caf\xc3\xa9 \xf0\x9f\xa6\x8a", "plain words, caf\xc3\xa9 \xf0\x9f\xa6\x8a"},
      {"lines\nand\ttabs", "lines\nand\ttabs"},
      {"\x1b]0;new title\x07", "\\x1b]0;new title\\x07"},
      {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
      {"\x1b]52;c;cHduZWQ=\x1b\\", "\\x1b]52;c;cHduZWQ=\\x1b\\"},
      {"over\rwrite\b", "over\\x0dwrite\\x08"},
      {std::string_view("nul\0", 4), "nul\\x00"},
      {"del\x7f", "del\\x7f"},
      {"\xc2\x9b" "31m", "\\u009b31m"},  // C1 CSI
      {"\xc2\xa0", "\xc2\xa0"},          // no-break space is text
      {"\x9b" "31m \xff \xc0\xaf", "\\x9b31m \\xff \\xc0\\xaf"},
      // Bidirectional controls reorder what follows them.
      {"gpj.\xe2\x80\xae" "exe", "gpj.\\u202eexe"},                            // U+202E right-to-left override
      {"\xe2\x81\xa6x\xe2\x81\xa7y\xe2\x81\xa8z\xe2\x81\xa9", "\\u2066x\\u2067y\\u2068z\\u2069"},  // isolates
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},  // embeddings, pop, LRO
      {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c"},  // marks
      {"\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa0\xd8\x9b", "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa0\xd8\x9b"},  // ZWJ, NNBSP, WJ, Arabic semicolon stay
  };
  for (const auto& c : cases) EXPECT_EQ(escapeControlCharacters(c.text), c.shown) << c.shown;
  // Both calls pass stdout, so the second argument alone decides whether text is escaped.
  EXPECT_EQ(TerminalText(stdout, false).shown("\x1b[2J"), "\x1b[2J");  // a pipe gets it as it came
  EXPECT_EQ(TerminalText(stdout, true).shown("\x1b[2J"), "\\x1b[2J");
}

TEST(TerminalTextTest, ACharacterCutShortWaitsForItsEnd) {
  static const struct {
    std::string_view text;
    std::size_t complete;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"caf\xc3", 3},
      {"caf\xc3\xa9", 5},
      {"\xf0\x9f\xa6", 0},
      {"a\xf0\x9f\xa6\x8a", 5},
      {"a\xe2\x82", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(completeUtf8Prefix(c.text), c.complete) << c.text;
}

}  // namespace
}  // namespace zorb::cli
