#include "app/markdown/formula_delimiters.h"

#include <optional>

namespace zorb::markdown {
namespace {

using foundation::RegexMatch;
using foundation::TextRange;
using View = std::u16string_view;

// ICU's white space (`\s`: the White_Space property).
bool isIcuWhiteSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// ICU's line terminators.
bool isLineTerminator(char16_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// "^" of a multi-line expression: the start, or after a line terminator
// (between a carriage return and its line feed too) when not at the end.
bool lineStartAt(View t, std::size_t i) { return i == 0 || (i < t.size() && isLineTerminator(t[i - 1])); }

// "$" of a multi-line expression: the end, or before a line terminator that
// is not the line feed of a carriage return and line feed.
bool lineEndAt(View t, std::size_t i) {
  if (i >= t.size()) return true;
  return isLineTerminator(t[i]) && !(t[i] == u'\n' && i > 0 && t[i - 1] == u'\r');
}

std::size_t skipSpaces(View t, std::size_t i) {
  while (i < t.size() && isIcuWhiteSpace(t[i])) ++i;
  return i;
}

// "\s*\${2,}\s*$" from `i`: where it ends (at the line end the greedy white
// space backs off to), or nothing. Fewer dollar signs or less leading white
// space never match: the next character would not be white space.
std::optional<std::size_t> dollarLine(View t, std::size_t i) {
  const std::size_t q = skipSpaces(t, i);
  if (q + 1 >= t.size() || t[q] != u'$' || t[q + 1] != u'$') return std::nullopt;
  std::size_t d = q;
  while (d < t.size() && t[d] == u'$') ++d;
  for (std::size_t k = skipSpaces(t, d) + 1; k-- > d;) {
    if (lineEndAt(t, k)) return k;
  }
  return std::nullopt;
}

// The whole expression tried at `start`: for each place the opening line
// can end (greediest first), the first line start after it that closes.
std::optional<RegexMatch> doubleDollarAt(View t, std::size_t start) {
  const std::size_t q = skipSpaces(t, start);
  if (q + 1 >= t.size() || t[q] != u'$' || t[q + 1] != u'$') return std::nullopt;
  std::size_t d = q;
  while (d < t.size() && t[d] == u'$') ++d;
  for (std::size_t open = skipSpaces(t, d) + 1; open-- > d;) {
    if (!lineEndAt(t, open)) continue;
    for (std::size_t close = open; close + 2 <= t.size(); ++close) {
      if (!lineStartAt(t, close)) continue;
      if (const std::optional<std::size_t> end = dollarLine(t, close)) {
        return RegexMatch{{TextRange{start, *end - start}, TextRange{open, close - open}}};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<RegexMatch> FormulaDelimiters::doubleDollarBlocks(View t) {
  std::vector<RegexMatch> matches;
  // Starts are tried where the expression's search tries them: the start
  // of the text, and after each line terminator (once after a carriage
  // return and line feed).
  auto tries = [&](std::size_t i) {
    if (i == 0) return true;
    if (!isLineTerminator(t[i - 1])) return false;
    return !(t[i - 1] == u'\r' && i < t.size() && t[i] == u'\n');
  };
  // A match needs two dollar signs on each of two lines.
  if (t.find(u"$$") == View::npos) return matches;
  for (std::size_t i = 0; i + 4 <= t.size();) {
    if (tries(i)) {
      if (std::optional<RegexMatch> m = doubleDollarAt(t, i)) {
        const std::size_t end = m->ranges[0].end();
        matches.push_back(std::move(*m));
        i = end;
        continue;
      }
    }
    ++i;
  }
  return matches;
}

std::vector<RegexMatch> FormulaDelimiters::delimitedDisplayFormulas(View t) {
  std::vector<RegexMatch> matches;
  for (std::size_t open = t.find(u"`\\["); open != View::npos; open = t.find(u"`\\[", open)) {
    const std::size_t close = t.find(u"\\]`", open + 3);
    if (close == View::npos) break;
    matches.push_back(RegexMatch{{TextRange{open, close + 3 - open}, TextRange{open + 3, close - open - 3}}});
    open = close + 3;
  }
  return matches;
}

}  // namespace zorb::markdown
