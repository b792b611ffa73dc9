#include "app/markdown/latex_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zorb::markdown {
namespace {

TEST(LaTeXTextTest, InlineFormulaSources) {
  const struct {
    const char* code;
    std::optional<std::string> source;
  } cases[] = {
      {"$$x$$", "x"}, {"$x$", "x"},   {"\\(x\\)", "x"}, {"\\[x\\]", "x"},
      {"$", ""},      {"$$$", ""},    {"$x", std::nullopt}, {"x$", std::nullopt}, {"\\(x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(inlineLaTeXText(c.code), c.source) << c.code;
}

TEST(LaTeXTextTest, DisplayBlocksAreCompleteOrStillStreaming) {
  const struct {
    const char* code;
    std::optional<std::string> formula;
    bool isComplete;
  } cases[] = {
      {"\\[x^2\\]ZORB_BLOCK_LATEX", "x^2", true},
      {"\\[x^2\\]ZORB_BLOCK_LATEX_TEMP", "x^2", false},
      {"\\[\\]ZORB_BLOCK_LATEX", "", true},
      {"\\[x^2\\]", std::nullopt, false},
      {"x^2\\]ZORB_BLOCK_LATEX", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const std::optional<BlockLaTeX> block = blockLaTeXText(c.code);
    ASSERT_EQ(block.has_value(), c.formula.has_value()) << c.code;
    if (!block) continue;
    EXPECT_EQ(block->formula, *c.formula) << c.code;
    EXPECT_EQ(block->isComplete, c.isComplete) << c.code;
  }
}

}  // namespace
}  // namespace zorb::markdown
