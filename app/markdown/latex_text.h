// The formula text of markdown code that every renderer generation typesets:
// inline code written between formula delimiters, and the display blocks the
// preprocessor writes (marked "ZORB_BLOCK_LATEX" when complete,
// "ZORB_BLOCK_LATEX_TEMP" while the reply still streams).
//
// Pure functions; any thread.
//
//   inlineLaTeXText("$x^2$")                         -> "x^2"
//   blockLaTeXText("\\[x^2\\]ZORB_BLOCK_LATEX_TEMP") -> {"x^2", isComplete = false}
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorb::markdown {

// The formula of inline code written as "$$..$$", "$..$", "\(..\)" or "\[..\]".
std::optional<std::string> inlineLaTeXText(std::string_view code);

struct BlockLaTeX {
  std::string formula;
  bool isComplete = false;
};
// The formula of a display block "\[..\]ZORB_BLOCK_LATEX" (complete) or
// "\[..\]ZORB_BLOCK_LATEX_TEMP" (still streaming).
std::optional<BlockLaTeX> blockLaTeXText(std::string_view code);

}  // namespace zorb::markdown
