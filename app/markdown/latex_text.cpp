/*
 * Strips the delimiters from inline formulas and marked display blocks by comparing prefixes and
 * suffixes, without reading the TeX between them.
 */
#include "app/markdown/latex_text.h"

#include <utility>

namespace zorb::markdown {

std::optional<std::string> inlineLaTeXText(std::string_view code) {
  // The delimiters may overlap ("$" alone begins and ends with "$"): the
  // formula is then empty.
  auto between = [&](std::string_view open, std::string_view close) -> std::optional<std::string> {
    if (!code.starts_with(open) || !code.ends_with(close)) return std::nullopt;
    if (code.size() < open.size() + close.size()) return std::string();
    return std::string(code.substr(open.size(), code.size() - open.size() - close.size()));
  };
  // The double delimiter must be tried before the single one: with `$` first, `$$x$$` would give
  // `$x$` instead of `x`.
  if (auto f = between("$$", "$$")) return f;
  if (auto f = between("$", "$")) return f;
  if (auto f = between("\\(", "\\)")) return f;
  if (auto f = between("\\[", "\\]")) return f;
  return std::nullopt;
}

std::optional<BlockLaTeX> blockLaTeXText(std::string_view code) {
  static constexpr std::string_view kComplete = "\\]ZORB_BLOCK_LATEX";
  static constexpr std::string_view kStreaming = "\\]ZORB_BLOCK_LATEX_TEMP";
  if (!code.starts_with("\\[")) return std::nullopt;
  // Neither ending is a suffix of the other, so at most one can match, whatever their order.
  for (auto [ending, complete] : {std::pair{kComplete, true}, std::pair{kStreaming, false}}) {
    if (code.size() >= 2 + ending.size() && code.ends_with(ending)) {
      return BlockLaTeX{std::string(code.substr(2, code.size() - 2 - ending.size())), complete};
    }
  }
  return std::nullopt;
}

}  // namespace zorb::markdown
