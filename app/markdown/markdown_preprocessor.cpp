#include "app/markdown/markdown_preprocessor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <pugixml.hpp>

#include "app/markdown/markdown_log.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/unicode_text.h"

namespace zorb::markdown {
namespace {

using foundation::RegexMatch;
using foundation::RegularExpression;
using foundation::TextRange;
using foundation::utf16ToUtf8;
using foundation::utf8ToUtf16;


bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool isWhitespaceOrNewline(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 ||
         c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u16string trimmed(std::u16string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isWhitespaceOrNewline(s[b])) ++b;
  while (e > b && isWhitespaceOrNewline(s[e - 1])) --e;
  return std::u16string(s.substr(b, e - b));
}

bool has(std::u16string_view s, std::u16string_view what) { return s.find(what) != std::u16string_view::npos; }

bool fits(const TextRange& r, std::size_t size) { return r.found() && r.end() <= size; }

// The run of spaces and tabs that begins the line holding `location`.
std::u16string lineIndent(std::u16string_view text, std::size_t location) {
  std::size_t start = location;
  while (start > 0 && text[start - 1] != u'\n') --start;
  std::size_t end = start;
  while (end < text.size() && isBlank(text[end])) ++end;
  return std::u16string(text.substr(start, end - start));
}

void replaceAll(std::u16string& s, std::u16string_view from, std::u16string_view to, std::size_t begin = 0,
                std::size_t end = std::u16string::npos) {
  end = std::min(end, s.size());
  std::size_t pos = begin;
  while ((pos = s.find(from, pos)) != std::u16string::npos && pos + from.size() <= end) {
    s.replace(pos, from.size(), to);
    pos += to.size();
    end = end + to.size() - from.size();
  }
}

std::size_t countOf(std::u16string_view s, std::u16string_view what) {
  std::size_t n = 0;
  for (std::size_t pos = s.find(what); pos != std::u16string_view::npos; pos = s.find(what, pos + what.size())) ++n;
  return n;
}

// Expressions of fixed text, compiled once.
struct FixedExpressions {
  std::optional<RegularExpression> citationMark, codeFence, environmentCommand, displayBlock, doubleDollar,
      chartFence;
  std::optional<Error> failure;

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
    compile(displayBlock, R"(`\\\[(.*?)\\\]`)", block);
    compile(doubleDollar, R"(\$\$(.*?)\$\$)", block);
    compile(chartFence, R"(```(\w+)\n([\s\S]*?)```)", dotAll);
  }
};

// Replaces each match of a tag with a fenced block of its own, keeping the
// indent of the tag's line so a tag inside a list item stays inside it.
void fenceMatches(std::u16string& t, const std::vector<RegexMatch>& matches) {
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    TextRange r = it->range();
    if (!fits(r, t.size()) || r.location == t.size()) continue;
    std::u16string indent = lineIndent(t, r.location);
    bool atLineStart = r.location == 0 || t[r.location - 1] == u'\n';
    bool atLineEnd = r.end() == t.size() || t[r.end()] == u'\n';
    std::u16string replacement;
    if (!atLineStart) replacement += u'\n';
    replacement += indent + u"```\n\n";
    replacement += t.substr(r.location, r.length);
    replacement += u"\n\n" + indent + u"```";
    if (!atLineEnd) replacement += u'\n';
    t.replace(r.location, r.length, replacement);
  }
}

void maskFences(std::u16string& t, const TextRange& r) {
  if (!fits(r, t.size())) return;
  replaceAll(t, u"```", utf8ToUtf16(ReplyTags::kCodeFenceMacro), r.location, r.end());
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

void rewriteCitations(std::u16string& t, const std::vector<RegexMatch>& matches) {
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    TextRange r = it->range();
    if (!fits(r, t.size())) continue;
    std::string link = citationLink(utf16ToUtf8(std::u16string_view(t).substr(r.location, r.length)));
    t.replace(r.location, r.length, utf8ToUtf16(link));
  }
}

// Lifts each match (group `group` as the formula) into a fenced display
// block marked `marker`.
void liftDisplayMath(std::u16string& s, const std::vector<RegexMatch>& matches, std::size_t group,
                     std::u16string_view marker) {
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    TextRange r = it->range();
    TextRange g = it->range(group);
    if (!fits(r, s.size()) || !fits(g, s.size()) || r.location == s.size()) continue;
    std::u16string indent = lineIndent(s, r.location);
    std::u16string content = trimmed(std::u16string_view(s).substr(g.location, g.length));
    std::u16string replacement = u"\n" + indent + u"```\n" + indent + u"\\[\n" + indent + content + u"\n" + indent +
                                 u"\\]" + std::u16string(marker) + u"\n" + indent + u"```\n";
    s.replace(r.location, r.length, replacement);
  }
}

// Replaces every match by what `make` builds from the text and match.
template <class Make>
void replaceMatches(std::u16string& s, const RegularExpression& re, Make make) {
  auto matches = re.matches(std::u16string_view(s));
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    TextRange r = it->range();
    if (!fits(r, s.size())) continue;
    s.replace(r.location, r.length, make(std::u16string_view(s), *it));
  }
}

std::u16string group(std::u16string_view s, const RegexMatch& m, std::size_t g) {
  TextRange r = m.range(g);
  return fits(r, s.size()) ? std::u16string(s.substr(r.location, r.length)) : std::u16string();
}

// Appends the end commands of environments the stream left open.
void closeOpenEnvironments(std::u16string& s, const FixedExpressions& fx) {
  auto fences = fx.codeFence->matches(std::u16string_view(s));
  std::size_t start = fences.empty() ? 0 : fences.back().range().end();
  if (start >= s.size()) return;
  std::vector<std::u16string> open;
  for (const RegexMatch& m : fx.environmentCommand->matches(std::u16string_view(s), TextRange{start, s.size() - start})) {
    std::u16string command = group(s, m, 1);
    std::u16string name = group(s, m, 2);
    if (command == u"begin") {
      open.push_back(name);
    } else if (!open.empty() && open.back() == name) {
      open.pop_back();
    } else {
      return;
    }
  }
  for (auto it = open.rbegin(); it != open.rend(); ++it) s += u"\\end{" + *it + u"}";
}

template <class Edit>
void forEachOutsideCodeRange(std::u16string& t, const RegexOptions& regex, Edit edit) {
  auto ranges = MarkdownPreprocessor::outsideCodeRanges(t, regex);
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    std::u16string s = t.substr(it->location, it->length);
    edit(s);
    t.replace(it->location, it->length, s);
  }
}

// Expressions are only run where their text can occur: the result is the
// same, without the cost of a match per outside-code range.
void rewriteMathematics(std::u16string& s, const RegexOptions& regex, const FixedExpressions& fx) {
  const bool dollar = has(s, u"$");
  if (!dollar && !has(s, u"\\")) return;
  if (dollar) {
    if (has(s, u"$$")) replaceMatches(s, regex.regexDoubleDollar,
                   [](std::u16string_view text, const RegexMatch& m) { return u"\\[" + group(text, m, 1) + u"\\]"; });
    replaceMatches(s, regex.regexSingleDollar,
                   [](std::u16string_view text, const RegexMatch& m) { return u"\\(" + group(text, m, 1) + u"\\)"; });
  }
  replaceAll(s, u"\\(", u"`\\(");
  replaceAll(s, u"\\)", u"\\)`");
  replaceAll(s, u"\\[", u"`\\[");
  replaceAll(s, u"\\]", u"\\]`");
  if (has(s, u"`\\[")) liftDisplayMath(s, fx.displayBlock->matches(std::u16string_view(s)), 1, u"ZORB_BLOCK_LATEX");
  if (has(s, u"$$") && regex.soloDoubleDollarRegex.firstMatch(std::u16string_view(s))) {
    s += u"$$";
    liftDisplayMath(s, fx.doubleDollar->matches(std::u16string_view(s)), 1, u"ZORB_BLOCK_LATEX_TEMP");
  }
  if (countOf(s, u"`\\[") == countOf(s, u"\\]`") + 1) {
    s += u"\\]`";
    liftDisplayMath(s, fx.displayBlock->matches(std::u16string_view(s)), 1, u"ZORB_BLOCK_LATEX_TEMP");
  }
}

void insertLinkPreviews(std::u16string& s, const RegexOptions& regex) {
  auto matches = regex.extractLinkRegex.matches(std::u16string_view(s));
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    TextRange r = it->range();
    if (!fits(r, s.size())) continue;
    std::size_t end = s.find(u"\n\n", r.end());
    if (end == std::u16string::npos) end = s.size();
    s.insert(end, u"\n```\norda_link_preview\n" + s.substr(r.location, r.length) + u"\n```\n");
  }
}

}  // namespace

std::vector<TextRange> MarkdownPreprocessor::outsideCodeRanges(std::u16string_view text, const RegexOptions& regex) {
  std::vector<TextRange> code;
  for (const RegexMatch& m : regex.inlineCodeRegex.matches(text)) code.push_back(m.range());

  // Fenced blocks, line by line; a line indented less than its opening fence
  // ends the block at the previous line.
  bool open = false;
  std::size_t openStart = 0, openIndent = 0, previousLineEnd = 0;
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find(u'\n', lineStart);
    if (lineEnd == std::u16string_view::npos) lineEnd = text.size();
    std::u16string_view line = text.substr(lineStart, lineEnd - lineStart);
    std::size_t indent = 0;
    while (indent < line.size() && isBlank(line[indent])) ++indent;
    bool fence = line.substr(indent).starts_with(u"```");
    if (fence) {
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
  if (open) code.push_back({openStart, text.size() - openStart});

  std::sort(code.begin(), code.end(), [](const TextRange& a, const TextRange& b) { return a.location < b.location; });
  std::vector<TextRange> gaps;
  std::size_t cursor = 0;
  for (const TextRange& r : code) {
    if (r.location > cursor) gaps.push_back({cursor, r.location - cursor});
    cursor = std::max(cursor, r.end());
  }
  if (cursor < text.size()) gaps.push_back({cursor, text.size() - cursor});
  return gaps;
}

std::string MarkdownPreprocessor::preprocess(std::string_view text, const RegexOptions& regex,
                                             const FeatureGate& gate) {
  std::u16string t = utf8ToUtf16(text);
  const std::u16string renderCitationType = u"type=\"render_inline_citation\"";

  // Every tag expression begins with "<" and its tag name, so a tag whose
  // name is not in the text cannot match and its expression is not run.
  // The names in the order of the expression lists.
  static constexpr std::array<std::u16string_view, 6> kTagOpenings = {
      u"<ordaArtifact", u"<image_generation_card", u"<zorb:richcontent",
      u"<zorb:render",  u"<images_search_card",    u"<orda:tool_usage_card"};
  std::array<bool, 6> present{};
  for (std::size_t i = 0; i < kTagOpenings.size(); ++i) present[i] = has(t, kTagOpenings[i]);

  // 1. Complete tags.
  for (std::size_t i = 0; i < kTagOpenings.size(); ++i) {
    if (!present[i]) continue;
    const RegularExpression* re = regex.wrappingList()[i];
    auto matches = re->matches(std::u16string_view(t));
    bool citations = std::any_of(matches.begin(), matches.end(), [&](const RegexMatch& m) {
      return std::u16string_view(t).substr(m.range().location, m.range().length).find(renderCitationType) !=
             std::u16string_view::npos;
    });
    if (citations) {
      rewriteCitations(t, matches);
    } else {
      fenceMatches(t, matches);
    }
  }

  // 2. Fences inside complete artifacts.
  if (present[0]) {
    auto matches = regex.artifactWrappingRegex.matches(std::u16string_view(t));
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) maskFences(t, it->range());
  }

  // 3. The first streaming tag: fenced, and its body's fences masked (the
  //    closing fence just written included, so the block stays open).
  for (std::size_t i = 0; i < kTagOpenings.size(); ++i) {
    if (!present[i]) continue;
    const RegularExpression* re = regex.openingList()[i];
    auto matches = re->matches(std::u16string_view(t));
    if (matches.empty()) continue;
    fenceMatches(t, {matches.front()});
    if (auto again = re->firstMatch(std::u16string_view(t))) maskFences(t, again->range());
    break;
  }

  const FixedExpressions& fx = FixedExpressions::get();
  if (fx.failure) {
    markdownLog("Error creating regex: " + fx.failure->describe(), MarkdownLogLevel::error);
  } else {
    // Steps whose patterns cannot occur in the text are skipped: they
    // would change nothing.
    auto contains = [&](std::u16string_view what) { return t.find(what) != std::u16string::npos; };
    // 4. Legacy citation marks and open LaTeX environments.
    if (contains(u"[x") || contains(u"\\begin{")) forEachOutsideCodeRange(t, regex, [&](std::u16string& s) {
      const std::u16string destination = u"(" + utf8ToUtf16(kLegacyCitationURL) + u")";
      if (has(s, u"[x")) {
        replaceMatches(s, *fx.citationMark,
                       [&](std::u16string_view text, const RegexMatch& m) { return group(text, m, 0) + destination; });
      }
      if (has(s, u"\\begin{")) closeOpenEnvironments(s, fx);
    });
    // 5. Mathematics.
    if (contains(u"$") || contains(u"\\")) forEachOutsideCodeRange(t, regex, [&](std::u16string& s) { rewriteMathematics(s, regex, fx); });
    // 6. LaTeX environments.
    if (contains(u"\\begin{")) forEachOutsideCodeRange(t, regex, [&](std::u16string& s) {
      if (has(s, u"\\begin{")) liftDisplayMath(s, regex.envRegex.matches(std::u16string_view(s)), 0, u"ZORB_BLOCK_LATEX_TEMP");
    });
  }

  // 7. Gated steps.
  if (isGateOn(gate, "ios_extract_yt_reddit_cards")) {
    forEachOutsideCodeRange(t, regex, [&](std::u16string& s) {
      fenceMatches(s, regex.listOfLinksRegex.matches(std::u16string_view(s)));
    });
  }
  if (isGateOn(gate, "ios_parse_list_of_links")) {
    forEachOutsideCodeRange(t, regex, [&](std::u16string& s) { insertLinkPreviews(s, regex); });
  }
  if (isGateOn(gate, "ios_display_chartjs_charts") && fx.chartFence) {
    auto matches = fx.chartFence->matches(std::u16string_view(t));
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
      TextRange language = it->range(1);
      if (fits(language, t.size()) && t.compare(language.location, language.length, u"chartjs") == 0) {
        t.replace(language.location, language.length, u"chartjs-complete");
      }
    }
  }

  // 8. Line-break dashes.
  if (t.find(u"<br>-") != std::u16string::npos) {
    forEachOutsideCodeRange(t, regex, [](std::u16string& s) { replaceAll(s, u"<br>-", u""); });
  }
  return utf16ToUtf8(t);
}

}  // namespace zorb::markdown
