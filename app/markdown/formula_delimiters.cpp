#include "app/markdown/formula_delimiters.h"

#include <unicode/uchar.h>

#include <optional>

#include "app/markdown/unit_search.h"

namespace zorb::markdown {
namespace {

using foundation::RegexMatch;
using foundation::TextRange;
using View = std::u16string_view;

// ICU's white space (`\s`: the White_Space property, all of it in the
// basic plane).
bool isIcuWhiteSpace(char32_t c) {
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

// ICU's word characters (`\w`): alphabetic, marks, decimal digits,
// connector punctuation and the two joiners.
bool isIcuWordCharacter(char32_t c) {
  const auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(u) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0 ||
         c == 0x200C || c == 0x200D;
}

bool isDecimalDigit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

// The code point that starts at `i` (< end), a surrogate pair read as one
// within `end`, and the one that ends at `i` (> begin).
char32_t codePointFrom(View t, std::size_t i, std::size_t end) {
  const char32_t c = t[i];
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < end && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
    return 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
  }
  return c;
}

char32_t codePointBefore(View t, std::size_t i, std::size_t begin) {
  const char32_t c = t[i - 1];
  if (c >= 0xDC00 && c <= 0xDFFF && i - 1 > begin && t[i - 2] >= 0xD800 && t[i - 2] < 0xDC00) {
    return 0x10000 + ((t[i - 2] - 0xD800) << 10) + (c - 0xDC00);
  }
  return c;
}

}  // namespace

std::vector<RegexMatch> FormulaDelimiters::singleDollarFormulas(View t, std::optional<TextRange> region) {
  std::vector<RegexMatch> matches;
  const std::size_t begin = region ? std::min(region->location, t.size()) : 0;
  const std::size_t end = region ? std::min(region->end(), t.size()) : t.size();
  // Only a dollar sign opens, and the text of a formula holds no dollar
  // sign: its closing one is the next, and when that does not close, it is
  // the next to try as an opening.
  std::size_t open = UnitSearch::find(t, u'$', begin);
  while (open < end) {
    const std::size_t after = open + 1;
    const bool opens = (open == 0 || t[open - 1] != u'$') && after < end && t[after] != u'$' &&
                       !isDecimalDigit(codePointFrom(t, after, end)) && !isIcuWhiteSpace(codePointFrom(t, after, end));
    std::size_t close = after;
    while (close < end && t[close] != u'$' && t[close] != u'\n') ++close;
    if (close >= end) break;
    if (t[close] == u'\n') {
      open = UnitSearch::find(t, u'$', close);
      continue;
    }
    // `close` is the next dollar sign, with text before it when `opens`.
    const bool closes = opens && t[close - 1] != u'\\' && !isIcuWhiteSpace(codePointBefore(t, close, begin)) &&
                        (close + 1 >= end || (t[close + 1] != u'$' && !isIcuWordCharacter(codePointFrom(t, close + 1, end))));
    if (closes) {
      matches.push_back(RegexMatch{{TextRange{open, close + 1 - open}, TextRange{after, close - after}}});
      open = UnitSearch::find(t, u'$', close + 1);
    } else {
      open = close;
    }
  }
  return matches;
}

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
  if (UnitSearch::find(t, u"$$") == View::npos) return matches;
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
  for (std::size_t open = UnitSearch::find(t, u"`\\["); open != View::npos;
       open = UnitSearch::find(t, u"`\\[", open)) {
    const std::size_t close = UnitSearch::find(t, u"\\]`", open + 3);
    if (close == View::npos) break;
    matches.push_back(RegexMatch{{TextRange{open, close + 3 - open}, TextRange{open + 3, close - open - 3}}});
    open = close + 3;
  }
  return matches;
}

}  // namespace zorb::markdown
