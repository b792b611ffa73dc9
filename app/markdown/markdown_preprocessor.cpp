#include "app/markdown/markdown_preprocessor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <utility>

#include "app/markdown/formula_delimiters.h"
#include "app/markdown/markdown_log.h"
#include "app/markdown/unit_search.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/text/utf16.h"

namespace zorb::markdown {
namespace {

using foundation::RegexMatch;
using foundation::RegularExpression;
using foundation::TextRange;
using foundation::utf16ToUtf8;
using foundation::utf8ToUtf16;
using Carry = MarkdownPreprocessor::Carry;
using Piece = MarkdownPreprocessor::Piece;
using Text = std::u16string;
using View = std::u16string_view;

constexpr View kCodeFenceMacro = u"<|CODE_FENCE_MACRO|>";
constexpr View kCitationType = u"type=\"render_inline_citation\"";
constexpr View kFinalMarker = u"ZORB_BLOCK_LATEX";
constexpr View kStreamingMarker = u"ZORB_BLOCK_LATEX_TEMP";
// Stands, after a piece that more text follows, for the first character of
// the line after it: neither white space nor anything a step looks for, so
// that every expression sees the end of the piece as it does in the whole
// text.
constexpr char16_t kNextLine = u'x';

// The steps whose scans of code a piece may leave inside a code span (see
// forEachOutsideCodeRange), in Carry::codeSpanOpen.
constexpr std::size_t kEnvironmentsScan = 0;
constexpr std::size_t kLineBreakScan = 1;
constexpr std::size_t kCitationMarksScan = 2;
constexpr std::size_t kMathematicsScan = 3;

// What the steps that may carry a code span look for: text without any of
// it is text they leave as it is, inside code or not.
constexpr std::array<View, 3> kCitationMarksTriggers = {u"[x", u"\\begin{", u"\\end{"};
constexpr std::array<View, 5> kMathematicsTriggers = {u"$", u"\\(", u"\\)", u"\\[", u"\\]"};
constexpr std::array<View, 1> kEnvironmentsTriggers = {u"\\begin{"};
constexpr std::array<View, 1> kLineBreakTriggers = {u"<br>-"};

// The tag kinds in the order of the tag lists.
constexpr std::size_t kTagKinds = 6;
constexpr std::array<View, kTagKinds> kTagOpenings = {u"<ordaArtifact", u"<image_generation_card", u"<zorb:richcontent",
                                                      u"<zorb:render",  u"<images_search_card",    u"<orda:tool_usage_card"};
constexpr std::array<std::string_view, kTagKinds> kTagOpeningsUtf8 = {
    "<ordaArtifact", "<image_generation_card", "<zorb:richcontent",
    "<zorb:render",  "<images_search_card",    "<orda:tool_usage_card"};
constexpr std::array<View, kTagKinds> kTagClosings = {
    u"</ordaArtifact>", u"</image_generation_card>", u"</zorb:richcontent>",
    u"</zorb:render>",  u"</images_search_card>",    u"</orda:tool_usage_card>"};

// The code point of the well-formed UTF-8 sequence at `i` (a byte of 0x80
// or more) and its length in bytes; a length of 0 when the sequence is
// ill-formed (truncated, overlong, a surrogate or past U+10FFFF).
std::pair<char32_t, std::size_t> sequenceAt(std::string_view utf8, std::size_t i) {
  const auto b = static_cast<unsigned char>(utf8[i]);
  const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (n == 0 || b > 0xF4 || i + n > utf8.size()) return {0, 0};
  char32_t c = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto next = static_cast<unsigned char>(utf8[i + k]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (next & 0x3F);
  }
  const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, n};
}

// Whether `utf8` is well-formed, so that decoding it and writing it back
// gives the same bytes. Runs of ASCII are read eight bytes at a time.
bool wellFormedUtf8(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint64_t word = 0;
    while (i + 8 <= utf8.size() && (std::memcpy(&word, utf8.data() + i, 8), (word & 0x8080808080808080ULL) == 0)) {
      i += 8;
    }
    while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80) ++i;
    if (i == utf8.size()) break;
    const std::size_t n = sequenceAt(utf8, i).second;
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// The text in UTF-16, written once. Well-formed UTF-8 is decoded here; text
// with an ill-formed sequence goes through the platform's converter, which
// puts U+FFFD in its place (and `wellFormed`, when given, is set false).
Text decodedUtf16(std::string_view utf8, bool* wellFormed = nullptr) {
  if (wellFormed) *wellFormed = true;
  // A UTF-8 text never has fewer bytes than its UTF-16 text has units.
  Text out(utf8.size(), u'\0');
  char16_t* o = out.data();
  for (std::size_t i = 0; i < utf8.size();) {
    // Runs of ASCII, most of a reply: eight bytes at a time while none of
    // them has its high bit set, then byte by byte.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    for (std::uint64_t word; i + 8 <= utf8.size(); i += 8, o += 8) {
      std::memcpy(&word, utf8.data() + i, sizeof word);
      if ((word & kHighBits) != 0) break;
      for (std::size_t k = 0; k < 8; ++k) o[k] = static_cast<unsigned char>(utf8[i + k]);
    }
    while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80) *o++ = static_cast<unsigned char>(utf8[i++]);
    if (i == utf8.size()) break;
    const auto [c, n] = sequenceAt(utf8, i);
    if (n == 0) {
      if (wellFormed) *wellFormed = false;
      return ui::toUtf16(utf8);
    }
    if (c >= 0x10000) {
      *o++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(c);
    }
    i += n;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

// The code point at `i` (advanced past it); a lone surrogate reads as
// U+FFFD.
char32_t codePointAt(View utf16, std::size_t& i) {
  char32_t c = utf16[i++];
  if (c >= 0xD800 && c <= 0xDFFF) {
    if (c < 0xDC00 && i < utf16.size() && utf16[i] >= 0xDC00 && utf16[i] <= 0xDFFF) {
      return 0x10000 + ((c - 0xD800) << 10) + (utf16[i++] - 0xDC00);
    }
    return 0xFFFD;
  }
  return c;
}

// The text back in UTF-8, written once; a lone surrogate becomes U+FFFD.
std::string toUtf8(View utf16) {
  // No unit takes more than three bytes (a pair takes four).
  std::string out(3 * utf16.size(), '\0');
  char* o = out.data();
  for (std::size_t i = 0; i < utf16.size();) {
    // Runs of ASCII, most of a reply: four units at a time while none of
    // them is above 0x7F, then unit by unit.
    constexpr std::uint64_t kAboveAscii = 0xFF80FF80FF80FF80ULL;
    for (std::uint64_t word; i + 4 <= utf16.size(); i += 4, o += 4) {
      std::memcpy(&word, utf16.data() + i, sizeof word);
      if ((word & kAboveAscii) != 0) break;
      for (std::size_t k = 0; k < 4; ++k) o[k] = static_cast<char>(utf16[i + k]);
    }
    while (i < utf16.size() && utf16[i] < 0x80) *o++ = static_cast<char>(utf16[i++]);
    if (i == utf16.size()) break;
    const char32_t c = codePointAt(utf16, i);
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (c >> 18));
      *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool isWhitespaceOrNewline(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 ||
         c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

View trimmed(View s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isWhitespaceOrNewline(s[b])) ++b;
  while (e > b && isWhitespaceOrNewline(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool has(View s, View what) { return UnitSearch::find(s, what) != View::npos; }

bool fits(const TextRange& r, std::size_t size) { return r.found() && r.end() <= size; }

View part(View s, const TextRange& r) { return s.substr(r.location, r.length); }

View group(View s, const RegexMatch& m, std::size_t g) {
  const TextRange r = m.range(g);
  return fits(r, s.size()) ? part(s, r) : View();
}

// The run of spaces and tabs that begins the line holding `location`.
View lineIndent(View text, std::size_t location) {
  std::size_t start = location;
  while (start > 0 && text[start - 1] != u'\n') --start;
  std::size_t end = start;
  while (end < text.size() && isBlank(text[end])) ++end;
  return text.substr(start, end - start);
}

// Appends `in` to `out` with every `from` replaced by `to`.
void appendReplacing(Text& out, View in, View from, View to) {
  std::size_t done = 0;
  for (std::size_t at = UnitSearch::find(in, from); at != View::npos; at = UnitSearch::find(in, from, done)) {
    out.append(in.substr(done, at - done));
    out.append(to);
    done = at + from.size();
  }
  out.append(in.substr(done));
}

std::size_t countOf(View s, View what) {
  std::size_t n = 0;
  for (std::size_t at = UnitSearch::find(s, what); at != View::npos; at = UnitSearch::find(s, what, at + what.size())) {
    ++n;
  }
  return n;
}

Text operator+(View a, View b) {
  Text out;
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}

// `text` with each edit's range replaced by its text; the edits are listed
// from the last range to the first and do not overlap.
Text withEdits(View text, const std::vector<std::pair<TextRange, Text>>& lastToFirst) {
  std::size_t added = 0;
  for (const auto& [range, replacement] : lastToFirst) added += replacement.size();
  Text out;
  out.reserve(text.size() + added);
  std::size_t done = 0;
  for (auto it = lastToFirst.rbegin(); it != lastToFirst.rend(); ++it) {
    out.append(text.substr(done, it->first.location - done));
    out.append(it->second);
    done = it->first.end();
  }
  out.append(text.substr(done));
  return out;
}

// Every match replaced by what `make` builds from the text and the match,
// in one pass; matches that do not map onto the text stay as they are.
template <class Make>
Text replacedMatches(View text, const std::vector<RegexMatch>& matches, Make make) {
  std::vector<std::pair<TextRange, Text>> edits;
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    if (fits(it->range(), text.size())) edits.emplace_back(it->range(), make(text, *it));
  }
  return withEdits(text, edits);
}

// Each match replaced by a fenced block of its own, keeping the indent of
// the match's line so that a tag inside a list item stays inside it. The
// blocks are worked out from the last match to the first, each seeing the
// text after it as the blocks after it left it.
Text fencedMatches(View t, const std::vector<RegexMatch>& matches) {
  std::vector<std::pair<TextRange, Text>> edits;
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    const TextRange r = it->range();
    if (!fits(r, t.size()) || r.location == t.size()) continue;
    const View indent = lineIndent(t, r.location);
    const bool atLineStart = r.location == 0 || t[r.location - 1] == u'\n';
    const bool atLineEnd = !edits.empty() && edits.back().first.location == r.end()
                               ? edits.back().second.front() == u'\n'
                               : r.end() == t.size() || t[r.end()] == u'\n';
    Text block;
    block.reserve(r.length + 2 * indent.size() + 12);
    if (!atLineStart) block += u'\n';
    block.append(indent).append(u"```\n\n").append(part(t, r)).append(u"\n\n").append(indent).append(u"```");
    if (!atLineEnd) block += u'\n';
    edits.emplace_back(r, std::move(block));
  }
  return withEdits(t, edits);
}

// Each match's "```" masked as "<|CODE_FENCE_MACRO|>".
Text maskedFences(View t, const std::vector<TextRange>& ranges) {
  Text out;
  out.reserve(t.size() + 32 * ranges.size());
  std::size_t done = 0;
  for (const TextRange& r : ranges) {
    if (!fits(r, t.size()) || r.location < done) continue;
    out.append(t.substr(done, r.location - done));
    appendReplacing(out, part(t, r), u"```", kCodeFenceMacro);
    done = r.end();
  }
  out.append(t.substr(done));
  return out;
}

// Each match (group `g` as the formula) lifted into a fenced display block
// marked `marker`.
Text liftedDisplayMath(View s, const std::vector<RegexMatch>& matches, std::size_t g, View marker) {
  std::vector<std::pair<TextRange, Text>> edits;
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    const TextRange r = it->range();
    const TextRange formula = it->range(g);
    if (!fits(r, s.size()) || !fits(formula, s.size()) || r.location == s.size()) continue;
    const View indent = lineIndent(s, r.location);
    const View content = trimmed(part(s, formula));
    Text block;
    block.reserve(content.size() + 6 * indent.size() + marker.size() + 16);
    block.append(u"\n").append(indent).append(u"```\n").append(indent).append(u"\\[\n").append(indent);
    block.append(content).append(u"\n").append(indent).append(u"\\]").append(marker);
    block.append(u"\n").append(indent).append(u"```\n");
    edits.emplace_back(r, std::move(block));
  }
  return withEdits(s, edits);
}

// Whether `s` holds a formula delimiter, "\(", "\[", "\)" or "\]" (each
// backslash read as delimitersAsCode reads it).
bool hasDelimiter(View s) {
  for (std::size_t i = UnitSearch::find(s, u'\\'); i != View::npos && i + 1 < s.size();
       i = UnitSearch::find(s, u'\\', i + 1)) {
    const char16_t c = s[i + 1];
    if (c == u'(' || c == u'[' || c == u')' || c == u']') return true;
  }
  return false;
}

// What delimitersAsCode found: whether an opening "\\(" or "\\[" is left
// without its closing delimiter at the end of the text (text to come may
// close it), and whether a display delimiter of the text has no pair (an
// escaped bracket of prose).
struct DelimiterPairs {
  Text text;
  bool openParen = false, openBracket = false, strayBracket = false;
};

// A backtick before every "\(" and "\[" and after every "\)" and "\]" of a
// delimited formula, so that it becomes a code span: each opening delimiter
// pairs with the first closing one of its kind after it, unless another
// opening one of its kind comes first. A delimiter without a pair is an
// escaped parenthesis or bracket of prose and stays as it is, a backtick
// before it would open a code span that a later backtick closes. The last
// "\[" of the text, when it has no pair and `streaming` (no display
// delimiter of the text before it is without a pair), is a display formula
// still being written: it gets its backtick.
DelimiterPairs delimitersAsCode(View s, bool streaming) {
  struct Delimiter {
    std::size_t at;
    char16_t c;
  };
  std::vector<Delimiter> found;
  // Only backslashes can start a delimiter; a backslash before another
  // one leaves that one to start a delimiter.
  for (std::size_t i = UnitSearch::find(s, u'\\'); i != View::npos && i + 1 < s.size();
       i = UnitSearch::find(s, u'\\', i)) {
    const char16_t c = s[i + 1];
    if (c == u'(' || c == u'[' || c == u')' || c == u']') {
      found.push_back({i, c});
      i += 2;
    } else {
      ++i;
    }
  }
  DelimiterPairs out;
  std::vector<bool> paired(found.size(), false);
  // Per kind (0 parentheses, 1 brackets): the opening delimiter waiting for
  // its pair.
  std::array<std::optional<std::size_t>, 2> open;
  for (std::size_t k = 0; k < found.size(); ++k) {
    const char16_t c = found[k].c;
    const std::size_t kind = c == u'(' || c == u')' ? 0 : 1;
    if (c == u'(' || c == u'[') {
      if (open[kind] && kind == 1) out.strayBracket = true;
      open[kind] = k;
    } else if (open[kind]) {
      paired[*open[kind]] = paired[k] = true;
      open[kind].reset();
    } else if (kind == 1) {
      out.strayBracket = true;
    }
  }
  out.openParen = open[0].has_value();
  out.openBracket = open[1].has_value();
  if (open[1] && streaming && !out.strayBracket) paired[*open[1]] = true;
  out.text.reserve(s.size() + 2 * found.size());
  std::size_t done = 0;
  for (std::size_t k = 0; k < found.size(); ++k) {
    if (!paired[k]) continue;
    const Delimiter& d = found[k];
    out.text.append(s.substr(done, d.at - done));
    if (d.c == u'(' || d.c == u'[') {
      out.text.append(u"`\\").push_back(d.c);
    } else {
      out.text.append(u"\\").push_back(d.c);
      out.text.push_back(u'`');
    }
    done = d.at + 2;
  }
  out.text.append(s.substr(std::min(done, s.size())));
  return out;
}

// Link text as character references, so that it can neither close the link
// nor be read as code, mathematics or markup by later steps.
std::string escapeLinkText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '[': out += "&#91;"; break;
      case ']': out += "&#93;"; break;
      case '\\': out += "&#92;"; break;
      case '`': out += "&#96;"; break;
      case '$': out += "&#36;"; break;
      case '<': out += "&lt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string queryValue(std::string_view value) {
  return foundation::percentEncode(value, foundation::UrlCharacterSet::unreserved());
}

// The citation link that an inline-citation render tag stands for, or ""
// when the tag carries no usable citation.
std::string citationLink(std::string_view tagText) {
  pugi::xml_document doc;
  doc.load_buffer(tagText.data(), tagText.size(), pugi::parse_default, pugi::encoding_utf8);
  pugi::xml_node root = doc.child("zorb:render");
  if (!root) return {};
  pugi::xml_node argument = root.child("argument");
  if (!argument || std::string_view(argument.attribute("name").value()) != "citation_id") return {};
  std::string id = argument.text().get();
  if (id.empty()) return {};
  // The values come from model text: escaped so that they can neither end
  // the link's text or destination nor add query items of their own.
  std::string link = "zorb://citation?card_id=" + queryValue(root.attribute("card_id").value());
  link += "&card_type=" + queryValue(root.attribute("card_type").value());
  link += "&type=" + queryValue(root.attribute("type").value());
  link += "&citation_id=" + queryValue(id);
  return " [[" + escapeLinkText(id) + "]](" + link + ")";
}

// Expressions of fixed text, compiled once.
struct FixedExpressions {
  std::optional<RegularExpression> citationMark, codeFence, environmentCommand, doubleDollar,
      chartFence, chartFenceOpening;
  std::optional<Error> failure;
  // The opening expressions of RegexOptions as the tag lists build them.
  std::array<std::string, kTagKinds> standardOpenings;

  static const FixedExpressions& get() {
    static const FixedExpressions expressions;
    return expressions;
  }

 private:
  FixedExpressions() {
    const foundation::RegexOptions dotAll{.dotMatchesLineSeparators = true};
    const foundation::RegexOptions block{.dotMatchesLineSeparators = true, .anchorsMatchLines = true};
    auto compile = [&](std::optional<RegularExpression>& into, std::string_view pattern,
                       foundation::RegexOptions options) {
      auto compiled = RegularExpression::compile(pattern, options);
      if (compiled.ok()) {
        into = std::move(compiled).value();
      } else if (!failure) {
        failure = compiled.error();
      }
    };
    compile(citationMark, R"(\[x(\d{1,2})\])", {});
    compile(codeFence, "```.+?```", dotAll);
    compile(environmentCommand, R"(\\(begin|end)\{(.+?)\})", {});
    compile(doubleDollar, R"(\$\$(.*?)\$\$)", block);
    compile(chartFence, R"(```(\w+)\n([\s\S]*?)```)", dotAll);
    compile(chartFenceOpening, R"(```\w+\n)", {});
    for (std::size_t i = 0; i < kTagKinds; ++i) {
      standardOpenings[i] = RegexOptions::openingPattern(utf16ToUtf8(kTagOpenings[i].substr(1)));
    }
  }
};

// "a^": the start anchor never follows a character, so it matches nothing.
bool matchesNothing(const RegularExpression& re) { return re.pattern() == "a^"; }

// Outside-code ranges, and whether the text ends inside code (in a fence
// still open, or after a lone backtick that a later one could close).
struct CodeScan {
  std::vector<TextRange> gaps;
  bool endsInCode = false;
  bool endsInFence = false;
  // Where a code span that text to come may close opens: at a lone backtick
  // after the last span, or at the start when one open before the text is
  // still open.
  std::optional<std::size_t> openSpan;
};

// The matches of the inline-code expression. The default one is matched
// by a scan: a match starts at a backtick that does not follow another and
// ends at the next backtick, when text lies between them and no backtick
// follows; otherwise the next try starts at that next backtick. With
// `spanOpen`, a lone backtick before the text has opened a span: the first
// backtick closes it when no backtick follows (the span reaches back to the
// start of the text); `stillOpen` says when the text holds none.
std::vector<TextRange> inlineCodeSpans(View text, const RegexOptions& regex, bool spanOpen = false,
                                       bool* stillOpen = nullptr) {
  std::vector<TextRange> spans;
  if (regex.inlineCodeRegex.pattern() != RegexOptions::kInlineCodePattern) {
    for (const RegexMatch& m : regex.inlineCodeRegex.matches(text)) spans.push_back(m.range());
    return spans;
  }
  std::size_t p = UnitSearch::find(text, u'`');
  if (spanOpen) {
    if (stillOpen) *stillOpen = p == View::npos;
    if (p != View::npos && (p + 1 == text.size() || text[p + 1] != u'`')) {
      spans.push_back({0, p + 1});
      p = UnitSearch::find(text, u'`', p + 1);
    }
  }
  while (p != View::npos) {
    const std::size_t q = UnitSearch::find(text, u'`', p + 1);
    if (q == View::npos) break;
    if ((p == 0 || text[p - 1] != u'`') && q > p + 1 && (q + 1 == text.size() || text[q + 1] != u'`')) {
      spans.push_back({p, q + 1 - p});
      p = UnitSearch::find(text, u'`', q + 1);
    } else {
      p = q;
    }
  }
  return spans;
}

// `spanOpen`: a code span opened before the text is still open (see
// inlineCodeSpans).
CodeScan scanCode(View text, const RegexOptions& regex, bool spanOpen = false) {
  CodeScan scan;
  std::vector<TextRange> code;
  bool stillOpen = false;
  const std::vector<TextRange> spans = inlineCodeSpans(text, regex, spanOpen, &stillOpen);
  code.insert(code.end(), spans.begin(), spans.end());

  // Fenced blocks, line by line; a line indented less than its opening fence
  // ends the block at the previous line.
  bool open = false;
  std::size_t openStart = 0, openIndent = 0, previousLineEnd = 0;
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    std::size_t lineEnd = UnitSearch::find(text, u'\n', lineStart);
    if (lineEnd == View::npos) lineEnd = text.size();
    const View line = text.substr(lineStart, lineEnd - lineStart);
    std::size_t indent = 0;
    while (indent < line.size() && isBlank(line[indent])) ++indent;
    if (line.substr(indent).starts_with(u"```")) {
      if (!open) {
        open = true;
        openStart = lineStart;
        openIndent = indent;
      } else {
        code.push_back({openStart, lineEnd - openStart});
        open = false;
      }
    } else if (open && indent < openIndent) {
      code.push_back({openStart, previousLineEnd - openStart});
      open = false;
    }
    previousLineEnd = lineEnd;
    if (lineEnd == text.size()) break;
    lineStart = lineEnd + 1;
  }
  if (open) {
    code.push_back({openStart, text.size() - openStart});
    scan.endsInCode = true;
    scan.endsInFence = true;
  }
  // A span opens at a lone backtick and closes at the next one when that is
  // lone too; a lone backtick last after the spans waits for text to come.
  std::size_t lastRun = 0, lastStart = 0;
  for (std::size_t i = UnitSearch::find(text, u'`', spans.empty() ? 0 : spans.back().end()); i != View::npos;
       i = UnitSearch::find(text, u'`', i)) {
    lastStart = i;
    while (i < text.size() && text[i] == u'`') ++i;
    lastRun = i - lastStart;
  }
  if (lastRun == 1) scan.openSpan = lastStart;
  if (stillOpen) scan.openSpan = 0;
  if (scan.openSpan) scan.endsInCode = true;

  std::sort(code.begin(), code.end(), [](const TextRange& a, const TextRange& b) { return a.location < b.location; });
  std::size_t cursor = 0;
  for (const TextRange& r : code) {
    if (r.location > cursor) scan.gaps.push_back({cursor, r.location - cursor});
    cursor = std::max(cursor, r.end());
  }
  if (cursor < text.size()) scan.gaps.push_back({cursor, text.size() - cursor});
  return scan;
}

// One run of the steps over a text (a whole text, or a piece of one).
class Rewrite {
 public:
  Rewrite(std::string_view text, const RegexOptions& regex, const FeatureGate& gate, const Carry& before,
          bool continues)
      : source_(text),
        regex_(regex),
        gate_(gate),
        before_(before),
        carry_(before),
        continues_(continues) {
    t_ = decodedUtf16(text, &wellFormed_);
    if (continues_) {
      // The link steps put a preview after the paragraph of a link, at the
      // next blank line: only a piece that ends in one keeps it.
      if (!text.ends_with("\n\n") && (!text.ends_with('\n') || linkStepsRun())) settles_ = false;
      t_.push_back(kNextLine);
    }
  }

  // Whether the steps would give a whole text (one that no more text
  // follows) back as it is: it holds no tag, nothing the steps after the
  // tags look for, no chart fence for a chart step, no link step runs, and
  // it decodes as it is. Read from the bytes, without decoding them.
  static bool leavesAsIs(std::string_view text, const RegexOptions& regex, const FeatureGate& gate) {
    const FixedExpressions& fx = FixedExpressions::get();
    if (fx.failure) return false;
    if (isGateOn(gate, "ios_extract_yt_reddit_cards") && !matchesNothing(regex.listOfLinksRegex)) return false;
    if (isGateOn(gate, "ios_parse_list_of_links") && !matchesNothing(regex.extractLinkRegex)) return false;
    for (const char c : {'$', '\\'}) {
      if (text.find(c) != std::string_view::npos) return false;
    }
    if (text.find("[x") != std::string_view::npos || text.find("<br>-") != std::string_view::npos) return false;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
      for (const std::string_view opening : kTagOpeningsUtf8) {
        if (text.compare(at, opening.size(), opening) == 0) return false;
      }
    }
    if (isGateOn(gate, "ios_display_chartjs_charts") && fx.chartFence &&
        text.find("```chartjs\n") != std::string_view::npos) {
      return false;
    }
    return wellFormedUtf8(text);
  }

  Piece run() && {
    tagsPresent_ = tagsPresent();
    completeTags();
    artifactFences();
    streamingTag();
    triggers_ = findTriggers();
    const FixedExpressions& fx = FixedExpressions::get();
    if (fx.failure) {
      markdownLog("Error creating regex: " + fx.failure->describe(), MarkdownLogLevel::error);
      if (continues_) settles_ = false;
    } else {
      citationMarksAndOpenEnvironments(fx);
      mathematics(fx);
      environments(fx);
    }
    gatedSteps(fx);
    lineBreakDashes();

    Piece piece;
    if (continues_) {
      if (t_.empty() || t_.back() != kNextLine) {
        settles_ = false;
      } else {
        t_.pop_back();
      }
    }
    // Text no step changed is the text handed in, when that decoded as it is.
    piece.text = !edited_ && wellFormed_ ? std::string(source_) : toUtf8(t_);
    piece.settles = continues_ && settles_;
    piece.consistent = consistent_;
    piece.carry = carry_;
    return piece;
  }

 private:
  bool contains(View what) const { return UnitSearch::find(t_, what) != Text::npos; }
  void setText(Text text) {
    t_ = std::move(text);
    edited_ = true;
  }

  // What the steps after the tags look for, found in one pass over the text
  // the tag steps leave (no later step writes any of it but "\\end{" and
  // "\\[", whose backslash the text then holds already).
  struct Triggers {
    bool citationMark = false, environment = false, dollar = false, backslash = false, lineBreakDash = false;
  };
  Triggers findTriggers() const {
    Triggers found;
    if (!edited_ && wellFormed_) {
      // The text as handed in: its ASCII bytes are the text's ASCII units,
      // found by the byte searches. After a piece that continues, the text
      // ends in the stand-in for the next line, which a "[" may come before.
      found.dollar = source_.find('$') != std::string_view::npos;
      found.backslash = source_.find('\\') != std::string_view::npos;
      found.environment = found.backslash && source_.find("\\begin{") != std::string_view::npos;
      found.citationMark = source_.find("[x") != std::string_view::npos || (continues_ && source_.ends_with('['));
      found.lineBreakDash = source_.find("<br>-") != std::string_view::npos;
      return found;
    }
    const View t(t_);
    for (std::size_t i = 0; i < t.size(); ++i) {
      switch (t[i]) {
        case u'$': found.dollar = true; break;
        case u'\\':
          found.backslash = true;
          if (!found.environment && t.substr(i, 7) == u"\\begin{") found.environment = true;
          break;
        case u'[':
          if (i + 1 < t.size() && t[i + 1] == u'x') found.citationMark = true;
          break;
        case u'<':
          if (!found.lineBreakDash && t.substr(i, 5) == u"<br>-") found.lineBreakDash = true;
          break;
        default: break;
      }
    }
    return found;
  }

  // Which kinds' opening tags the text holds, in one pass.
  std::array<bool, kTagKinds> tagsPresent() const {
    std::array<bool, kTagKinds> present{};
    if (wellFormed_) {
      // In the text as handed in (no step has run yet), by byte search. The
      // stand-in for the next line completes no opening tag.
      for (std::size_t at = source_.find('<'); at != std::string_view::npos; at = source_.find('<', at + 1)) {
        for (std::size_t kind = 0; kind < kTagKinds; ++kind) {
          if (!present[kind] && source_.compare(at, kTagOpeningsUtf8[kind].size(), kTagOpeningsUtf8[kind]) == 0) {
            present[kind] = true;
          }
        }
      }
      return present;
    }
    for (std::size_t at = UnitSearch::find(t_, u'<'); at != Text::npos;
         at = UnitSearch::find(t_, u'<', at + 1)) {
      for (std::size_t kind = 0; kind < kTagKinds; ++kind) {
        if (!present[kind] && t_.compare(at, kTagOpenings[kind].size(), kTagOpenings[kind]) == 0) present[kind] = true;
      }
    }
    return present;
  }

  // Step 1: complete tags, kind by kind, fenced or (render citations)
  // rewritten as citation links.
  void completeTags() {
    for (std::size_t kind = 0; kind < kTagKinds; ++kind) {
      if (!tagsPresent_[kind]) continue;
      const std::vector<RegexMatch> matches = regex_.wrappingList()[kind]->matches(View(t_));
      if (continues_) checkNoTagAfter(matches, kind);
      if (matches.empty()) continue;
      bool citations = before_.citationKinds[kind];
      bool anyCitation = false;
      for (const RegexMatch& m : matches) {
        if (fits(m.range(), t_.size()) && has(part(t_, m.range()), kCitationType)) anyCitation = true;
      }
      // The kind's tags before this piece were fenced: in the whole text they
      // would now be citations too.
      if (anyCitation && !citations && before_.fencedKinds[kind]) consistent_ = false;
      citations = citations || anyCitation;
      if (citations) {
        carry_.citationKinds[kind] = true;
        setText(replacedMatches(t_, matches, [](View text, const RegexMatch& m) {
          return utf8ToUtf16(citationLink(utf16ToUtf8(part(text, m.range()))));
        }));
      } else {
        carry_.fencedKinds[kind] = true;
        setText(fencedMatches(t_, matches));
      }
    }
  }

  // A complete tag's expression stops at the first closing tag; an opening
  // tag after the last match could still be closed by text to come.
  void checkNoTagAfter(const std::vector<RegexMatch>& matches, std::size_t kind) {
    const std::size_t from = matches.empty() ? 0 : matches.back().range().end();
    if (t_.find(kTagOpenings[kind], std::min(from, t_.size())) != Text::npos) settles_ = false;
  }

  // Step 2: fences inside complete artifacts.
  void artifactFences() {
    if (!tagsPresent_[0] || !contains(kTagOpenings[0])) return;
    const std::vector<RegexMatch> matches = regex_.artifactWrappingRegex.matches(View(t_));
    if (continues_) checkNoTagAfter(matches, 0);
    std::vector<TextRange> ranges;
    for (const RegexMatch& m : matches) ranges.push_back(m.range());
    if (!ranges.empty()) setText(maskedFences(t_, ranges));
  }

  // A kind's opening expression: from the first opening tag after the
  // kind's last closing tag to the end of the text. Found by search when it
  // is the expression the tag lists build (the search finds what the
  // expression matches without looking ahead from every opening tag).
  std::optional<TextRange> openingMatch(std::size_t kind) const {
    const RegularExpression& re = *regex_.openingList()[kind];
    if (re.pattern() != FixedExpressions::get().standardOpenings[kind]) {
      auto m = re.firstMatch(View(t_));
      return m ? std::optional(m->range()) : std::nullopt;
    }
    const std::size_t lastClosing = t_.rfind(kTagClosings[kind]);
    const std::size_t at = t_.find(kTagOpenings[kind], lastClosing == Text::npos ? 0 : lastClosing + 1);
    if (at == Text::npos) return std::nullopt;
    return TextRange{at, t_.size() - at};
  }

  // Step 3: the first streaming tag, fenced, with its body's fences masked
  // (the closing fence just written included, so the block stays open).
  void streamingTag() {
    for (std::size_t kind = 0; kind < kTagKinds; ++kind) {
      if (!tagsPresent_[kind] || !contains(kTagOpenings[kind])) continue;
      const std::optional<TextRange> match = openingMatch(kind);
      if (!match) continue;
      if (continues_) settles_ = false;
      RegexMatch m;
      m.ranges = {*match};
      setText(fencedMatches(t_, {m}));
      if (auto again = openingMatch(kind)) setText(maskedFences(t_, {*again}));
      return;
    }
  }

  // Runs `edit(range text, isLastRange)` over every outside-code range when
  // `run`; an edit gives the range's new text, or nothing to leave it as it
  // is, and the text is written again (once) only when a range changed. For
  // a piece that continues, the end of the text must lie outside code, and
  // `check` must accept the last range as the step receives it, whether the
  // step runs here or not (the text to come may make it run).
  //
  // An edit that can only change text that is no code's delimiter (so that
  // the ranges after it are the same ranges, moved) says so through
  // `keepsCode`: the next step then reuses them instead of scanning again.
  //
  // A step whose edits change only text holding one of `carried->triggers`
  // may leave a code span open across the end of a piece that continues,
  // when no trigger follows its opening backtick (whether text to come
  // closes it or not, the step then changes nothing there): the carry says
  // so, and the step's scan of the next piece starts inside the span. (A
  // stray or escaped backtick, which opens no code span in markdown, so
  // holds back none of the pieces after its own.) Only the default
  // inline-code expression is scanned from inside a span.
  struct CarriedScan {
    std::size_t index;  // in Carry::codeSpanOpen
    std::span<const View> triggers;
  };
  bool anyTriggerFrom(const CarriedScan& carried, std::size_t from) const {
    return std::any_of(carried.triggers.begin(), carried.triggers.end(),
                       [&](View trigger) { return t_.find(trigger, from) != Text::npos; });
  }
  template <class Check, class Edit>
  void forEachOutsideCodeRange(bool run, Check check, Edit edit, const bool* keepsCode = nullptr,
                               std::optional<CarriedScan> carried = std::nullopt) {
    if (!run && !continues_) return;
    const bool spanOpen = carried && before_.codeSpanOpen[carried->index];
    if (!scan_ || scanSpanOpen_ != spanOpen) {
      scan_ = scanCode(t_, regex_, spanOpen);
      scanSpanOpen_ = spanOpen;
    }
    const CodeScan scan = *scan_;
    if (continues_) {
      const bool carries = carried && !scan.endsInFence && scan.openSpan &&
                           regex_.inlineCodeRegex.pattern() == RegexOptions::kInlineCodePattern &&
                           !anyTriggerFrom(*carried, *scan.openSpan);
      if (carried) carry_.codeSpanOpen[carried->index] = carries;
      if ((scan.endsInCode && !carries) || scan.gaps.empty() || scan.gaps.back().end() != t_.size() ||
          !check(part(t_, scan.gaps.back()))) {
        settles_ = false;
      }
    }
    if (!run) return;
    std::vector<std::pair<TextRange, Text>> edits;
    for (std::size_t i = scan.gaps.size(); i-- > 0;) {
      if (std::optional<Text> changed = edit(part(t_, scan.gaps[i]), i + 1 == scan.gaps.size())) {
        edits.emplace_back(scan.gaps[i], std::move(*changed));
      }
    }
    if (edits.empty()) return;
    setText(withEdits(t_, edits));
    if (!keepsCode || !*keepsCode) {
      scan_.reset();
      return;
    }
    // The edits were listed from the last range to the first.
    std::ptrdiff_t shift = 0;
    auto next = edits.rbegin();
    for (TextRange& gap : scan_->gaps) {
      const std::size_t original = gap.location;
      gap.location = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(original) + shift);
      if (next != edits.rend() && next->first.location == original) {
        shift += static_cast<std::ptrdiff_t>(next->second.size()) - static_cast<std::ptrdiff_t>(gap.length);
        gap.length = next->second.size();
        ++next;
      }
    }
  }

  static bool acceptAll(View) { return true; }

  // Every "\begin{...}" in `s` closed by its own "\end{...}" in order.
  static bool environmentsBalanced(View s, const FixedExpressions& fx) {
    if (!has(s, u"\\begin{") && !has(s, u"\\end{")) return true;
    std::vector<View> open;
    for (const RegexMatch& m : fx.environmentCommand->matches(s)) {
      const View name = group(s, m, 2);
      if (group(s, m, 1) == u"begin") {
        open.push_back(name);
      } else if (!open.empty() && open.back() == name) {
        open.pop_back();
      } else {
        return false;
      }
    }
    return open.empty();
  }

  // Appends the end commands of environments the stream left open; whether
  // it appended any.
  static bool closeOpenEnvironments(Text& s, const FixedExpressions& fx) {
    // (A text without "```" holds no fence: no matcher is made for it.)
    const std::vector<RegexMatch> fences = has(s, u"```") ? fx.codeFence->matches(View(s)) : std::vector<RegexMatch>();
    const std::size_t start = fences.empty() ? 0 : fences.back().range().end();
    if (start >= s.size()) return false;
    std::vector<Text> open;
    for (const RegexMatch& m : fx.environmentCommand->matches(View(s), TextRange{start, s.size() - start})) {
      const View command = group(s, m, 1);
      const View name = group(s, m, 2);
      if (command == u"begin") {
        open.emplace_back(name);
      } else if (!open.empty() && open.back() == name) {
        open.pop_back();
      } else {
        return false;
      }
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it) s.append(u"\\end{").append(*it).append(u"}");
    return !open.empty();
  }

  // Step 4: legacy citation marks become links; LaTeX environments left
  // open are closed.
  void citationMarksAndOpenEnvironments(const FixedExpressions& fx) {
    const Text destination = u"(" + utf8ToUtf16(MarkdownPreprocessor::kLegacyCitationURL) + u")";
    // A mark's link adds neither backticks nor line breaks inside the range;
    // a closed environment is appended at its end, where a fence may begin.
    bool keepsCode = true;
    forEachOutsideCodeRange(
        triggers_.citationMark || triggers_.environment,
        [&](View last) {
          // The environments are walked from the last "```...```" on: none
          // may start in the piece and end in the text to come, and the walk
          // over the piece must end with nothing open. (Most ranges hold no
          // "```" and need no matcher for fences.)
          if (!has(last, u"```")) return environmentsBalanced(last, fx);
          const std::vector<RegexMatch> fences = fx.codeFence->matches(last);
          const View rest = last.substr(std::min(fences.empty() ? 0 : fences.back().range().end(), last.size()));
          return !has(rest, u"```") && environmentsBalanced(rest, fx);
        },
        [&](View s, bool) -> std::optional<Text> {
          const std::vector<RegexMatch> marks = has(s, u"[x") ? fx.citationMark->matches(s) : std::vector<RegexMatch>();
          const bool environments = has(s, u"\\begin{");
          if (marks.empty() && !environments) return std::nullopt;
          Text rewritten = !marks.empty() ? replacedMatches(s, marks,
                                                            [&](View text, const RegexMatch& m) {
                                                              return group(text, m, 0) + View(destination);
                                                            })
                                          : Text(s);
          if (environments && closeOpenEnvironments(rewritten, fx)) {
            keepsCode = false;
          } else if (marks.empty()) {
            // Nothing was written: the range stays as it is.
            return std::nullopt;
          }
          return rewritten;
        },
        &keepsCode, CarriedScan{kCitationMarksScan, kCitationMarksTriggers});
  }

  // The single-dollar expression's matches, found line by line and only on
  // lines with two dollar signs: a match never crosses a line, and its
  // lookarounds see the same at a line's ends whether the line stands alone
  // or not.
  std::vector<RegexMatch> singleDollarMatches(View s) const {
    std::vector<RegexMatch> all;
    // The first dollar sign at or after the line's start, found once for
    // all the lines before it.
    std::size_t dollar = UnitSearch::find(s, u'$');
    // The default expression's matches by scan (see FormulaDelimiters).
    const bool defaultSingleDollar = regex_.regexSingleDollar.pattern() == RegexOptions::kSingleDollarPattern;
    for (std::size_t start = 0; start < s.size() && dollar != View::npos;) {
      std::size_t end = UnitSearch::find(s, u'\n', start);
      if (end == View::npos) end = s.size();
      if (dollar < end) {
        const std::size_t second = UnitSearch::find(s, u'$', dollar + 1);
        if (second < end) {
          // From the line's first dollar sign on: a match opens with one,
          // and the unit before that is no dollar sign, as the start of the
          // searched range is none.
          const TextRange line{dollar, end - dollar};
          for (RegexMatch& m : defaultSingleDollar ? FormulaDelimiters::singleDollarFormulas(s, line)
                                                   : regex_.regexSingleDollar.matches(s, line)) {
            all.push_back(std::move(m));
          }
        }
        dollar = second;
      }
      start = end + 1;
      if (dollar != View::npos && dollar < start) dollar = UnitSearch::find(s, u'$', start);
    }
    return all;
  }

  // The double-dollar expression's matches; the default one's by scan.
  std::vector<RegexMatch> doubleDollarMatches(View s) const {
    if (regex_.regexDoubleDollar.pattern() == RegexOptions::kDoubleDollarPattern) {
      return FormulaDelimiters::doubleDollarBlocks(s);
    }
    return regex_.regexDoubleDollar.matches(s);
  }

  // Step 5 on one outside-code range; nothing when it holds no formula.
  std::optional<Text> rewriteMathematics(View s, bool lastRange, const FixedExpressions& fx) {
    const bool dollar = UnitSearch::find(s, u'$') != View::npos;
    // The range the piece begins with goes on with the one the text before
    // it ended in, and with the display delimiters without a pair in it.
    const bool strayBefore = s.data() == t_.data() && before_.strayBracket;
    if (lastRange) {
      lastRangeSeen_ = true;
      lastRangeStray_ = strayBefore;
    }
    if (!dollar && !hasDelimiter(s)) return std::nullopt;
    Text a(s);
    if (dollar) {
      if (has(a, u"$$")) {
        a = replacedMatches(a, doubleDollarMatches(a), [](View text, const RegexMatch& m) {
          return u"\\[" + group(text, m, 1) + u"\\]";
        });
      }
      const std::vector<RegexMatch> formulas = singleDollarMatches(a);
      if (!formulas.empty()) {
        a = replacedMatches(a, formulas, [](View text, const RegexMatch& m) {
          return u"\\(" + group(text, m, 1) + u"\\)";
        });
      }
    }
    DelimiterPairs pairs = delimitersAsCode(a, lastRange && !strayBefore);
    a = std::move(pairs.text);
    if (lastRange) lastRangeStray_ = lastRangeStray_ || pairs.strayBracket;
    // An opening delimiter left without its pair may pair with text to come.
    if (continues_ && lastRange && (pairs.openParen || pairs.openBracket)) settles_ = false;
    if (has(a, u"`\\[")) a = liftedDisplayMath(a, FormulaDelimiters::delimitedDisplayFormulas(a), 1, kFinalMarker);
    // Anything left of a formula's delimiters could pair with text to come.
    if (continues_ && lastRange && (has(a, u"$$") || has(a, u"`\\[") || has(a, u"\\]`"))) settles_ = false;
    if (has(a, u"$$") && regex_.soloDoubleDollarRegex.firstMatch(View(a))) {
      a += u"$$";
      a = liftedDisplayMath(a, fx.doubleDollar->matches(View(a)), 1, kStreamingMarker);
    }
    // A display formula opened and not closed yet is still streaming, which
    // only the end of the text can be.
    if (lastRange && !continues_ && countOf(a, u"`\\[") == countOf(a, u"\\]`") + 1) {
      a += u"\\]`";
      a = liftedDisplayMath(a, FormulaDelimiters::delimitedDisplayFormulas(a), 1, kStreamingMarker);
    }
    // A range the steps leave as it was is no edit: the text is not written
    // again, and its code ranges hold for the steps after.
    if (a == s) return std::nullopt;
    return a;
  }

  // Step 5: mathematics.
  void mathematics(const FixedExpressions& fx) {
    forEachOutsideCodeRange(
        triggers_.dollar || triggers_.backslash, acceptAll,
        [&](View s, bool last) { return rewriteMathematics(s, last, fx); }, nullptr,
        CarriedScan{kMathematicsScan, kMathematicsTriggers});
    if (!continues_) return;
    if (!lastRangeSeen_) {
      // No range was rewritten: the last one holds no delimiter, and goes on
      // with the text before the piece when it is the whole piece.
      lastRangeStray_ = before_.strayBracket && scan_ && scan_->gaps.size() == 1 &&
                        scan_->gaps.front().location == 0 && scan_->gaps.front().end() == t_.size();
    }
    carry_.strayBracket = lastRangeStray_;
  }

  // Step 6: LaTeX environments lifted into display blocks.
  void environments(const FixedExpressions&) {
    forEachOutsideCodeRange(triggers_.environment, acceptAll, [&](View s, bool last) -> std::optional<Text> {
      if (!has(s, u"\\begin{")) return std::nullopt;
      const std::vector<RegexMatch> matches = regex_.envRegex.matches(s);
      if (continues_ && last) {
        // An environment not matched yet could be closed by text to come.
        std::size_t done = 0;
        for (const RegexMatch& m : matches) {
          if (has(s.substr(done, m.range().location - done), u"\\begin{")) settles_ = false;
          done = m.range().end();
        }
        if (has(s.substr(std::min(done, s.size())), u"\\begin{")) settles_ = false;
      }
      return liftedDisplayMath(s, matches, 0, kStreamingMarker);
    }, nullptr, CarriedScan{kEnvironmentsScan, kEnvironmentsTriggers});
  }

  bool listOfLinksRuns() const {
    return isGateOn(gate_, "ios_extract_yt_reddit_cards") && !matchesNothing(regex_.listOfLinksRegex);
  }
  bool linkPreviewsRun() const {
    return isGateOn(gate_, "ios_parse_list_of_links") && !matchesNothing(regex_.extractLinkRegex);
  }
  bool linkStepsRun() const { return listOfLinksRuns() || linkPreviewsRun(); }

  // Step 7: link lists, link previews and complete chart fences, each when
  // its gate is on.
  void gatedSteps(const FixedExpressions& fx) {
    if (listOfLinksRuns()) {
      forEachOutsideCodeRange(
          true, [&](View last) { return !regex_.listOfLinksRegex.firstMatch(last); },
          [&](View s, bool) -> std::optional<Text> { return fencedMatches(s, regex_.listOfLinksRegex.matches(s)); });
    }
    if (linkPreviewsRun()) {
      forEachOutsideCodeRange(
          true, [&](View last) { return !regex_.extractLinkRegex.firstMatch(last); },
          [&](View s, bool) -> std::optional<Text> { return withLinkPreviews(s); });
    }
    // Only a fence whose language is "chartjs" changes; a piece that
    // continues also needs the expression's matches to know whether it settles.
    if (isGateOn(gate_, "ios_display_chartjs_charts") && fx.chartFence && (continues_ || contains(u"```chartjs\n"))) {
      const std::vector<RegexMatch> matches = fx.chartFence->matches(View(t_));
      if (continues_) {
        // A chart fence's expression runs to the next "```", which may come.
        const std::size_t from = matches.empty() ? 0 : matches.back().range().end();
        if (from < t_.size() && fx.chartFenceOpening->firstMatch(View(t_), TextRange{from, t_.size() - from})) {
          settles_ = false;
        }
      }
      std::vector<std::pair<TextRange, Text>> edits;
      for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        const TextRange language = it->range(1);
        if (fits(language, t_.size()) && part(t_, language) == u"chartjs") edits.emplace_back(language, u"chartjs-complete");
      }
      if (!edits.empty()) {
        setText(withEdits(t_, edits));
        scan_.reset();
      }
    }
  }

  // After the paragraph of each link match, a link-preview fence.
  Text withLinkPreviews(View range) const {
    Text s(range);
    const std::vector<RegexMatch> matches = regex_.extractLinkRegex.matches(View(s));
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
      const TextRange r = it->range();
      if (!fits(r, s.size())) continue;
      std::size_t end = s.find(u"\n\n", r.end());
      if (end == Text::npos) end = s.size();
      s.insert(end, u"\n```\norda_link_preview\n" + part(s, r) + u"\n```\n");
    }
    return s;
  }

  // Step 8: line-break dashes.
  void lineBreakDashes() {
    forEachOutsideCodeRange(triggers_.lineBreakDash, acceptAll, [](View s, bool) -> std::optional<Text> {
      if (!has(s, u"<br>-")) return std::nullopt;
      Text out;
      appendReplacing(out, s, u"<br>-", u"");
      return out;
    }, nullptr, CarriedScan{kLineBreakScan, kLineBreakTriggers});
  }

  Text t_;
  // The text as handed in; whether it is well-formed UTF-8 (so that `t_`
  // written back gives it again while no step has changed it), and whether
  // a step has.
  const std::string_view source_;
  bool wellFormed_ = true;
  bool edited_ = false;
  // The outside-code ranges of `t_`, once scanned and while they hold, and
  // whether the scan started inside a code span.
  std::optional<CodeScan> scan_;
  bool scanSpanOpen_ = false;
  std::array<bool, kTagKinds> tagsPresent_{};
  Triggers triggers_;
  const RegexOptions& regex_;
  const FeatureGate& gate_;
  const Carry& before_;
  Carry carry_;
  const bool continues_;
  bool settles_ = true;
  bool consistent_ = true;
  // Whether the mathematics saw the last outside-code range, and whether a
  // display delimiter in it (or in the text before the piece that it goes
  // on with) has no pair.
  bool lastRangeSeen_ = false;
  bool lastRangeStray_ = false;
};

}  // namespace

std::vector<TextRange> MarkdownPreprocessor::outsideCodeRanges(std::u16string_view text, const RegexOptions& regex) {
  return scanCode(text, regex).gaps;
}

std::string MarkdownPreprocessor::preprocess(std::string_view text, const RegexOptions& regex,
                                             const FeatureGate& gate) {
  if (Rewrite::leavesAsIs(text, regex, gate)) return std::string(text);
  return Rewrite(text, regex, gate, {}, false).run().text;
}

MarkdownPreprocessor::Piece MarkdownPreprocessor::preprocessPiece(std::string_view text, const RegexOptions& regex,
                                                                  const FeatureGate& gate, const Carry& before,
                                                                  bool continues) {
  return Rewrite(text, regex, gate, before, continues).run();
}

}  // namespace zorb::markdown
