#include "app/markdown/text_rendering.h"

#include <gtest/gtest.h>

namespace zorb::markdown {
namespace {

// A location found through the line starts is where a walk over the text's
// lines finds it: every line end ("\n", "\r", "\r\n"), columns past a line's
// end, past the text's end, inside a UTF-8 sequence and before the start.
TEST(TextRenderingTest, LineStartsFindLocationsAsTheLineWalkDoes) {
  static const struct {
    const char* text;
    int line, column;
    std::optional<std::size_t> index;
  } cases[] = {
      {"ab\ncd", 1, 1, 0},
      {"ab\ncd", 2, 2, 4},
      {"ab\ncd", 2, 3, 5},
      {"ab\ncd", 2, 4, std::nullopt},
      {"ab\ncd", 1, 5, 4},  // a column past the line's end runs on into the next
      {"ab\ncd", 3, 1, std::nullopt},
      {"ab\r\ncd\ref", 2, 1, 4},
      {"ab\r\ncd\ref", 3, 2, 8},
      {"ab\n\r\n", 3, 1, 5},  // a last line feed starts an empty line
      {"ab\n\r\n", 4, 1, std::nullopt},
      {"\xC3\xA9~", 1, 2, std::nullopt},
      {"\xC3\xA9~", 1, 3, 2},
      {"", 1, 1, 0},
      {"ab", 0, 1, std::nullopt},
      {"ab", 1, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string_view text(c.text);
    const markup::SourceLocation location{c.line, c.column};
    const TextRendering::LineStarts starts(text);
    EXPECT_EQ(starts.textIndex(text, location), c.index) << c.text << " at " << c.line << ":" << c.column;
    EXPECT_EQ(TextRendering::textIndex(text, location), c.index) << c.text << " at " << c.line << ":" << c.column;
  }
}

}  // namespace
}  // namespace zorb::markdown
