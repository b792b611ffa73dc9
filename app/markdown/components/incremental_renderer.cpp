#include "app/markdown/components/incremental_renderer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include "app/markdown/components/content_loader.h"
#include "platform/foundation/url_components.h"
#include "platform/markdown/markup.h"
#include "platform/ui/text/reference_text_measurer.h"

namespace zorb::markdown {
namespace {

// The gates any stage of the pipeline reads: a head rendered under other
// answers is not what the whole render would give now.
constexpr std::array<std::string_view, 5> kGateNames = {"ios_extract_yt_reddit_cards", "ios_parse_list_of_links",
                                                        "ios_display_chartjs_charts", "ios_show_inline_cards",
                                                        "ios_enable_zorb_tasks"};

bool isSpaceOrNewline(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void trimStart(std::string& s) {
  std::size_t n = 0;
  while (n < s.size() && isSpaceOrNewline(s[n])) ++n;
  s.erase(0, n);
}

void trimEnd(std::string& s) {
  while (!s.empty() && isSpaceOrNewline(s.back())) s.pop_back();
}

// A line after a cut may begin a settled tail: the preprocessor's steps see
// the cut as they see it in the whole text (see preprocessPiece).
bool mayFollowCut(char c) { return !isSpaceOrNewline(c) && c != '$' && c != '<' && c != '`'; }

// A character with which a line can begin a list item (and so continue a
// list before it).
bool mayStartListItem(char c) { return c == '-' || c == '+' || c == '*' || (c >= '0' && c <= '9'); }

// The spaces, up to three, that begin the line at `at`: those a list
// marker may follow.
std::size_t markerIndent(std::string_view text, std::size_t at) {
  std::size_t n = 0;
  while (n < 3 && at + n < text.size() && text[at + n] == ' ') ++n;
  return n;
}

// Whether the line beginning at `at` opens a bullet list item with text on
// the line: up to three spaces, "-", "+" or "*", white space, then a
// character that may follow a cut. Such a line after a list begins an item
// of its own, of that list or of a new one, unless it is indented as far as
// the content of the list's last item (see itemContentColumn), whatever that
// item holds (also when the preprocessor lifts a formula of the line onto
// lines of its own: the item then starts empty); and an unordered list's
// items render alike whichever list they are in (see TextRendering::list),
// so the items before it can settle. (The spaces before the marker are none
// of what the preprocessor's steps look for at a line's start, so a piece
// before such a line is rewritten as before any line beginning with a
// character that may follow a cut.)
bool opensBulletItem(std::string_view text, std::size_t at) {
  at += markerIndent(text, at);
  if (at + 2 >= text.size() || (text[at] != '-' && text[at] != '+' && text[at] != '*')) return false;
  std::size_t i = at + 1;
  if (text[i] != ' ' && text[i] != '\t') return false;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i >= text.size()) return false;
  // A single backtick there opens a code span, not a fence; the line still
  // begins with the marker, so the piece before it sees its end as the
  // whole text does.
  if (text[i] == '`') return i + 1 < text.size() && text[i + 1] != '`' && text[i + 1] != '\n';
  return mayFollowCut(text[i]);
}

// The same for a line of preprocessed text, which may also open the item
// empty: the preprocessor lifted the formula it began with onto lines of
// their own, not indented, which the item then does not hold.
bool opensBulletItemOnceRewritten(std::string_view text, std::size_t at) {
  if (opensBulletItem(text, at)) return true;
  at += markerIndent(text, at);
  if (at + 2 >= text.size() || (text[at] != '-' && text[at] != '+' && text[at] != '*')) return false;
  std::size_t i = at + 1;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i == at + 1 || i >= text.size()) return false;
  // A line the preprocessor began with a code span (a "\[" it writes as
  // code): a backtick is no marker, so the line is an item too.
  if (text[i] == '`') return true;
  return i + 1 < text.size() && text[i] == '\n' && mayFollowCut(text[i + 1]);
}

// Where the content of the list item whose first line is `line` begins, in
// bytes from the line's start: after its indentation, its marker ("-", "+",
// "*", or digits and "." or ")") and the one to four spaces after it (one
// when none or more follow). A line indented that far or further goes on
// with the item. 0 when that is not known (a tab, or no marker).
std::size_t itemContentColumn(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  const std::size_t digits = std::min(line.find_first_not_of("0123456789", i), line.size());
  const std::size_t marker = digits + 1;
  if (marker > line.size()) return 0;
  if (digits == i ? std::string_view("-+*").find(line[i]) == std::string_view::npos
                  : line[digits] != '.' && line[digits] != ')') {
    return 0;
  }
  std::size_t spaces = 0;
  while (marker + spaces < line.size() && line[marker + spaces] == ' ') ++spaces;
  if (line.substr(0, marker + spaces + 1).find('\t') != std::string_view::npos) return 0;
  if (marker + spaces == line.size() || spaces == 0 || spaces > 4) return marker + 1;
  return marker + spaces;
}

// itemContentColumn of the last item of `list`, a block of `parsed`; 0 when
// not known.
std::size_t lastItemContentColumn(const markup::Markup& list, std::string_view parsed) {
  if (list.childCount() == 0) return 0;
  const std::optional<markup::SourceRange> range = list.child(list.childCount() - 1).range();
  if (!range || range->lowerBound.line < 1) return 0;
  std::size_t at = 0;
  for (int line = 1; line < range->lowerBound.line; ++line) {
    at = parsed.find('\n', at);
    if (at == std::string_view::npos) return 0;
    ++at;
  }
  const std::string_view line = parsed.substr(at, parsed.find('\n', at) - at);
  return itemContentColumn(line);
}

// Whether the line beginning at `at` and the line before it begin with
// "|": a row after a row of a table (no other block begins with "|"), where
// the rows before it can settle. A table's rows render each on its own,
// after the header that gives their number of cells.
bool continuesTable(std::string_view text, std::size_t at) {
  if (at < 2 || at >= text.size() || text[at] != '|' || text[at - 1] != '\n') return false;
  const std::size_t before = text.rfind('\n', at - 2);
  return text[before == std::string_view::npos ? 0 : before + 1] == '|';
}

// Appends the rows of a table's components to those of a table before it
// (shared with copies from now on when `share`). A table without rows
// renders a text in their place, which rows after it replace.
void appendRows(ComponentList& rows, const ComponentList& more, bool share) {
  auto hasRows = [](const ComponentList& list) {
    return !list.empty() && std::holds_alternative<component::TableRow>(list.front().content);
  };
  if (!hasRows(more)) return;
  if (!hasRows(rows)) rows.clear();
  if (share) {
    rows.appendShared(more);
  } else {
    rows.append(more);
  }
}

// Whether the line before the one beginning at `at` may end a block of its
// own whatever line follows: an ATX heading, or a line of one of "=", "-",
// "*" and "_" (a setext heading's underline or a thematic break). settle()
// checks what it ends as parsed.
bool mayEndBlock(std::string_view text, std::size_t at) {
  if (at < 2 || text[at - 1] != '\n') return false;
  const std::size_t before = text.rfind('\n', at - 2);
  std::string_view line = text.substr(before == std::string_view::npos ? 0 : before + 1);
  line = line.substr(0, line.find('\n'));
  const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
  if (indent > 3) return false;
  line.remove_prefix(indent);
  if (line.empty()) return false;
  if (line[0] == '#') {
    const std::size_t hashes = std::min(line.find_first_not_of('#'), line.size());
    return hashes <= 6 && (hashes == line.size() || line[hashes] == ' ' || line[hashes] == '\t');
  }
  if (std::string_view("=-*_").find(line[0]) == std::string_view::npos) return false;
  const char marks[] = {' ', '\t', line[0]};
  return line.find_first_not_of(std::string_view(marks, 3)) == std::string_view::npos;
}

// Whether the line beginning at `at` begins as prose does, in a way no
// block begins: with a letter (or a character beyond ASCII), a bracket, a
// parenthesis or a quote, digits not followed by "." or ")", or "*" or "_"
// (once or twice) right before a letter.
bool beginsAsProse(std::string_view text, std::size_t at) {
  auto letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
  };
  if (at >= text.size()) return false;
  const char c = text[at];
  if (letter(c) || c == '[' || c == '(' || c == '"' || c == '\'') return true;
  if (c >= '0' && c <= '9') {
    const std::size_t end = text.find_first_not_of("0123456789", at);
    return end != std::string_view::npos && text[end] != '.' && text[end] != ')' && text[end] != '\n';
  }
  if (c != '*' && c != '_') return false;
  const std::size_t next = at + 1 < text.size() && text[at + 1] == c ? at + 2 : at + 1;
  return next < text.size() && letter(text[next]);
}

// Whether the lines beginning at `at` and before it both begin as prose
// (see beginsAsProse): the line at `at` goes on with a paragraph that the
// line before it is in, unless it ends the paragraph in a way settle() sees
// (or render() sees later: a setext underline, a table's delimiter row).
bool continuesProse(std::string_view text, std::size_t at) {
  if (at < 2 || at >= text.size() || text[at - 1] != '\n' || text[at - 2] == '\n' || !beginsAsProse(text, at)) {
    return false;
  }
  const std::size_t before = text.rfind('\n', at - 2);
  return beginsAsProse(text, before == std::string_view::npos ? 0 : before + 1);
}

// Whether the line beginning at `at` begins with "[" after a line that
// begins with "[" and holds "]:": a link reference definition's line, which
// a line so begun cannot go on with (no title or destination begins with a
// bracket). settle() checks that the definition is whole there.
bool followsDefinitionLine(std::string_view text, std::size_t at) {
  if (at < 2 || at >= text.size() || text[at] != '[' || text[at - 1] != '\n' || text[at - 2] == '\n') return false;
  const std::size_t before = text.rfind('\n', at - 2);
  const std::string_view line = text.substr(before == std::string_view::npos ? 0 : before + 1);
  return line.starts_with('[') && line.substr(0, line.find('\n')).find("]:") != std::string_view::npos;
}

// Whether a line of `text` before its first blank line may be a table's
// delimiter row ("|", "-", ":" and white space, with a "-"), or a setext
// underline.
bool mayHoldDelimiterRow(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return false;
    if (line.find('-') != std::string_view::npos && line.find_first_not_of("|-: \t\r") == std::string_view::npos) {
      return true;
    }
    at = end + 1;
  }
  return false;
}

bool isLineBreak(const markup::Markup& node) {
  return node.kind() == markup::NodeKind::SoftBreak || node.kind() == markup::NodeKind::LineBreak;
}

// Whether a text's literal (or the start of one) holds no character that
// may open (or close) an inline further on (the preprocessor has settled
// what "$" and a backslash do). A "]" closes nothing that such text opened
// before it: no "[" of it is open (every "[" is taken as open).
bool closedText(std::string_view text) {
  // An underscore between two letters or digits neither opens nor closes
  // emphasis ("snake_case").
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  for (std::size_t at = text.find_first_of("*_~[`<"); at != std::string_view::npos;
       at = text.find_first_of("*_~[`<", at + 1)) {
    if (text[at] != '_') return false;
    std::size_t end = at;
    while (end < text.size() && text[end] == '_') ++end;
    if (at == 0 || end == text.size() || !alnum(text[at - 1]) || !alnum(text[end])) return false;
    at = end - 1;
  }
  return true;
}

// Where the first character of `text` is that closedText() does not take
// as closed (npos when there is none).
std::size_t openingAt(std::string_view text) {
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  for (std::size_t at = text.find_first_of("*_~[`<"); at != std::string_view::npos;
       at = text.find_first_of("*_~[`<", at + 1)) {
    if (text[at] != '_') return at;
    std::size_t end = at;
    while (end < text.size() && text[end] == '_') ++end;
    if (at == 0 || end == text.size() || !alnum(text[at - 1]) || !alnum(text[end])) return at;
    at = end - 1;
  }
  return std::string_view::npos;
}

// Whether every inline of `node` is closed where it is: text that holds no
// character that may open (or close) an inline further on (see
// closedText), breaks, code spans, emphasis, strikethrough and links. Lines
// of such inlines parse alike whatever lines come after them.
//
// With `line`, the source of the paragraph's last line (from its start) and
// that line's number: a text on that line whose source is at hand is read
// with its escapes, an escaped character ("\\[", "\\*") opening nothing.
struct SourceLine {
  std::string_view text;
  int number = 0;
};
bool closedInlines(const markup::Markup& node, const SourceLine* line = nullptr);

// Whether `literal`, a text that `source` holds from its start on, with
// the escapes the parser reads ("\\" and an ASCII punctuation character),
// is closed as closedText() takes it, each escaped character left out.
// False when the source does not spell the literal so (an entity).
bool closedSourceText(std::string_view literal, std::string_view source) {
  auto punctuation = [](char c) {
    return std::string_view("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~").find(c) != std::string_view::npos;
  };
  std::string plain;
  plain.reserve(literal.size());
  std::size_t j = 0;
  for (const char c : literal) {
    if (j + 1 < source.size() && source[j] == '\\' && source[j + 1] == c && punctuation(c)) {
      // A space stands for it: an underscore beside it counts as open.
      plain.push_back(' ');
      j += 2;
    } else if (j < source.size() && source[j] == c) {
      plain.push_back(c);
      ++j;
    } else {
      return false;
    }
  }
  return closedText(plain);
}

bool closedInlines(const markup::Markup& node, const SourceLine* line) {
  switch (node.kind()) {
    case markup::NodeKind::Text: {
      if (closedText(node.literal())) return true;
      const std::optional<markup::SourceRange> at = line ? node.range() : std::nullopt;
      if (!at || at->lowerBound.line != line->number || at->lowerBound.column < 1) return false;
      const auto start = static_cast<std::size_t>(at->lowerBound.column) - 1;
      return start < line->text.size() && closedSourceText(node.literal(), line->text.substr(start));
    }
    case markup::NodeKind::SoftBreak:
    case markup::NodeKind::LineBreak:
    case markup::NodeKind::InlineCode: return true;
    case markup::NodeKind::Emphasis:
    case markup::NodeKind::Strong:
    case markup::NodeKind::Strikethrough:
    case markup::NodeKind::Link:
      for (std::size_t i = 0; i < node.childCount(); ++i) {
        if (!closedInlines(node.child(i), line)) return false;
      }
      return true;
    default: return false;
  }
}

// The ends of lines inside `node`: its breaks.
std::size_t lineEndsIn(const markup::Markup& node) {
  if (isLineBreak(node)) return 1;
  std::size_t ends = 0;
  for (std::size_t i = 0; i < node.childCount(); ++i) ends += lineEndsIn(node.child(i));
  return ends;
}

// Whether every code span begun on `line` ends on it: each run of backticks
// is closed by the next run of its length on the line (a code span over a
// line end leaves no break to count the line by).
bool codeSpansEndOnTheirLine(std::string_view line) {
  if (line.find('\\') != std::string_view::npos && line.find('`') != std::string_view::npos) return false;
  for (std::size_t at = line.find('`'); at != std::string_view::npos;) {
    const std::size_t length = line.find_first_not_of('`', at) == std::string_view::npos
                                   ? line.size() - at
                                   : line.find_first_not_of('`', at) - at;
    std::size_t close = line.find('`', at + length);
    for (;;) {
      if (close == std::string_view::npos) return false;
      const std::size_t end = std::min(line.find_first_not_of('`', close), line.size());
      if (end - close == length) break;
      close = line.find('`', end);
    }
    at = line.find('`', close + length);
  }
  return true;
}

constexpr std::size_t kToTheEnd = SIZE_MAX;

// The text of `paragraph`'s lines [fromLine, toLine) (0 its first), as the
// whole paragraph renders them: through the break after the last of them,
// or to its end and its line feed (toLine kToTheEnd). `lines`: the
// paragraph's source lines from its first.
//
// The lines before `fromLine` must hold only inlines closed before the
// break after them, and the last of them inlines of its own (see
// closedInlines): then that break is one of the paragraph's own children,
// and the lines after it parse as they do after any such lines. A part that
// ends before the paragraph does must be such lines too, which is checked.
// None when that does not hold, or a child does not render as text.
std::optional<ViewHierarchy> paragraphPart(const markup::Markup& paragraph, std::size_t fromLine, std::size_t toLine,
                                           std::string_view lines, Renderer& renderer,
                                           const RendererConfiguration& configuration) {
  const std::size_t count = paragraph.childCount();
  std::size_t from = 0, to = count, ends = 0, i = 0;
  // The child after the break that ends line `line`, which must be the
  // paragraph's own; none when it is inside another inline.
  auto after = [&](std::size_t line) -> std::optional<std::size_t> {
    for (; i < count && ends < line; ++i) {
      ends += lineEndsIn(paragraph.child(i));
      if (ends >= line) {
        if (ends > line || !isLineBreak(paragraph.child(i))) return std::nullopt;
        return ++i;
      }
    }
    if (ends < line) return std::nullopt;
    return i;
  };
  if (fromLine > 0) {
    const std::optional<std::size_t> start = after(fromLine);
    if (!start) return std::nullopt;
    from = *start;
  }
  if (toLine != kToTheEnd) {
    if (toLine <= fromLine) return std::nullopt;
    // The part's last line holds inlines of its own: the line before it
    // ends in one of the paragraph's breaks too.
    if (toLine - 1 > fromLine && !after(toLine - 1)) return std::nullopt;
    const std::optional<std::size_t> end = after(toLine);
    if (!end) return std::nullopt;
    to = *end;
    for (std::size_t k = from; k < to; ++k) {
      if (!closedInlines(paragraph.child(k))) return std::nullopt;
    }
    // No code span of the part's lines hides a line's end.
    std::size_t start = 0;
    for (std::size_t line = 0; line < toLine && start <= lines.size(); ++line) {
      const std::size_t stop = std::min(lines.find('\n', start), lines.size());
      if (line >= fromLine && !codeSpansEndOnTheirLine(lines.substr(start, stop - start))) return std::nullopt;
      start = stop + 1;
    }
  }
  if (to <= from) return std::nullopt;
  return TextRendering::inlineParagraphPart<ViewHierarchy>(paragraph, from, to, toLine == kToTheEnd, configuration,
                                                           renderer.inlines());
}

// Closes off a settled piece parsed before another one: an HTML block of its
// own, which ends every block before it (the piece ends in a blank line and
// leaves nothing open) and renders nothing of the other piece.
constexpr std::string_view kPieceCloser = "<!-- -->\n\n";
// Whether `block` is kPieceCloser on line `line`.
bool isPieceCloser(const markup::Markup& block, int line) {
  const std::optional<markup::SourceRange> range = block.range();
  return range && range->lowerBound.line == line && block.kind() == markup::NodeKind::HTMLBlock &&
         block.literal() == kPieceCloser.substr(0, kPieceCloser.size() - 1);
}
// Stands before a piece for the heading that the head ends with: an empty
// heading, which no line after it continues.
constexpr std::string_view kHeadingBefore = "#\n\n";
// Stands before a piece that goes on with the paragraph the head ends in: a
// line of that paragraph. The head's lines hold only inlines closed on them
// (see paragraphPart), and the piece's first line begins as prose (see
// continuesProse), so it cannot be a table's delimiter row or a setext
// underline under them: the piece parses after any such line as after the
// head's own last line, and that line need not be parsed again.
constexpr std::string_view kParagraphBefore = "a\n";
// Stands before a piece that goes on with the line the head ends inside:
// a word and a space on that line (see settleInLine). The head's part of
// the line ends in a space after closed inlines, so what follows parses
// after this as after that part (a cut has a space before it either way);
// the stand-in's text is taken off the piece's.
constexpr std::string_view kLineBefore = "a ";
// A line settles inside itself once the text after the head holds more of it
// than this; the rest left is its last words.
constexpr std::size_t kLongLine = 24;
// Takes kLineBefore off the start of `part`'s text; false when it is not there.
bool dropLineBefore(ViewHierarchy& part) {
  ui::AttributedString* text = part.isTextLeaf() ? part.mutableLeadingText() : nullptr;
  if (!text || text->length() < 2 || text->unitAt(0) != u'a' || text->unitAt(1) != u' ') return false;
  text->deleteCharacters({0, 2});
  return true;
}

// Fills `part`'s text in with `fill` (the paragraph style of the list item
// whose line it goes on with); false when it is no text.
bool fillItemText(ViewHierarchy& part, const ui::TextAttributes& fill) {
  ui::AttributedString* text = part.isTextLeaf() ? part.mutableLeadingText() : nullptr;
  if (!text) return false;
  text->fillAttributes(fill, {0, text->length()});
  return true;
}

// Whether a cut inside a line may follow a space after `c`: a letter, a
// digit, or what may close an inline or end a clause (not "]", after which
// a label may follow, nor a backslash).
bool mayEndBeforeLineCut(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         static_cast<unsigned char>(c) >= 0x80 || std::string_view(".,;:!?)'\"*_~`>-").find(c) != std::string_view::npos;
}

// The index of the child of `paragraph` after the break that ends its line
// `line` (0 its first), which must be one of its own children.
std::optional<std::size_t> childAfterLine(const markup::Markup& paragraph, std::size_t line) {
  std::size_t ends = 0;
  for (std::size_t i = 0; i < paragraph.childCount(); ++i) {
    ends += lineEndsIn(paragraph.child(i));
    if (ends >= line) {
      if (ends > line || !isLineBreak(paragraph.child(i))) return std::nullopt;
      return i + 1;
    }
  }
  return std::nullopt;
}

// `paragraph`'s last line cut after a space: the text of its children from
// `from` on as the whole paragraph renders it, up to and with that space
// (`head`, with kLineBefore taken off when `dropLead`) and from there on to
// the paragraph's end and its line feed (`tail`); `at`: where the cut is in
// `source` (which the paragraph was parsed in, and ends with that line).
//
// The cut is the last one in a text child whose literal is its source as it
// is (no escape or entity in it), after a space that follows
// mayEndBeforeLineCut and comes before a character that is not white space,
// after `notBefore`. The inlines before it must be closed (see
// closedInlines): then no later text changes how they parse, and the text
// after the space parses after any word and a space as after them. None
// when there is no such cut, or a child does not render as text. With
// `tailOnly`, `head` is left empty (the inlines before the cut are checked,
// not rendered).
struct LineSplit {
  ViewHierarchy head, tail;
  std::size_t at = 0;
};
std::optional<LineSplit> splitLastLine(const markup::Markup& paragraph, std::size_t from, bool dropLead,
                                       std::string_view source, std::size_t notBefore, Renderer& renderer,
                                       const RendererConfiguration& configuration, bool tailOnly = false) {
  const std::size_t lineStart = source.rfind('\n') == std::string_view::npos ? 0 : source.rfind('\n') + 1;
  notBefore = std::max(notBefore, lineStart);
  const std::optional<markup::SourceRange> range = paragraph.range();
  if (!range) return std::nullopt;
  const int lastLine = range->upperBound.line;
  std::optional<std::size_t> child;
  std::size_t space = 0;  // in the child's literal
  for (std::size_t k = paragraph.childCount(); k-- > from && !child;) {
    const markup::Markup text = paragraph.child(k);
    if (text.kind() != markup::NodeKind::Text) continue;
    const std::optional<markup::SourceRange> at = text.range();
    if (!at || at->lowerBound.line != lastLine || at->upperBound.line != lastLine || at->lowerBound.column < 1) continue;
    const std::size_t start = lineStart + static_cast<std::size_t>(at->lowerBound.column) - 1;
    const std::string& literal = text.literal();
    if (start + literal.size() > source.size() || source.substr(start, literal.size()) != literal) continue;
    // Only a space before the first character that may open an inline
    // leaves closed text before it (an inline still open, such as a link
    // whose target is still coming, stays after the cut).
    const std::size_t open = std::min(openingAt(literal), literal.size());
    for (std::size_t s = open == 0 ? std::string::npos : literal.rfind(' ', open - 1); s != std::string::npos;
         s = s == 0 ? std::string::npos : literal.rfind(' ', s - 1)) {
      const std::size_t p = start + s;
      if (p < notBefore + 1 || p + 1 >= source.size()) continue;
      if (mayEndBeforeLineCut(source[p - 1]) && !isSpaceOrNewline(source[p + 1])) {
        child = k;
        space = s;
        break;
      }
    }
  }
  if (!child) return std::nullopt;
  // (The cut text's part after the cut is the rest's.)
  const SourceLine line{source.substr(lineStart), lastLine};
  for (std::size_t k = from; k < *child; ++k) {
    if (!closedInlines(paragraph.child(k), &line)) return std::nullopt;
  }
  if (!closedText(std::string_view(paragraph.child(*child).literal()).substr(0, space + 1))) return std::nullopt;
  // Both parts are written as TextRendering::inlineParagraphPart writes the
  // whole paragraph (a text child's literal in the edge attributes, the
  // other children as they render), the stand-in for the line's start left
  // out.
  const Renderer::Inlines visit = renderer.inlines();
  static const ui::Color label = ui::Color::system(ui::SystemColor::label);
  const ui::TextAttributes edge{.font = configuration.fontGroup.body, .foregroundColor = label};
  const std::string_view literal = paragraph.child(*child).literal();
  ui::AttributedStringBuilder head, tail;
  std::string_view prefix = literal.substr(0, space + 1);
  std::size_t first = from;
  if (dropLead) {
    const markup::Markup lead = paragraph.child(from);
    if (lead.kind() != markup::NodeKind::Text || !std::string_view(lead.literal()).starts_with(kLineBefore)) {
      return std::nullopt;
    }
    if (from == *child) {
      prefix.remove_prefix(kLineBefore.size());
    } else {
      if (lead.literal().size() > kLineBefore.size()) {
        head.append(std::string_view(lead.literal()).substr(kLineBefore.size()), edge);
      }
      ++first;
    }
  }
  if (!tailOnly) {
    if (!TextRendering::appendInlines<ViewHierarchy>(head, paragraph, &edge, visit, first, *child)) return std::nullopt;
    head.append(prefix, edge);
  }
  if (space + 1 < literal.size()) tail.append(literal.substr(space + 1), edge);
  if (!TextRendering::appendInlines<ViewHierarchy>(tail, paragraph, &edge, visit, *child + 1)) return std::nullopt;
  tail.append(std::u16string_view(u"\n"), ui::TextAttributes{.font = configuration.fontGroup.body});
  const std::optional<markup::SourceRange> at = paragraph.child(*child).range();
  return LineSplit{ViewHierarchy::text(std::move(head).build()), ViewHierarchy::text(std::move(tail).build()),
                   lineStart + static_cast<std::size_t>(at->lowerBound.column) - 1 + space + 1};
}

// Whether the line at `at` opens a list item with text on the line, not
// indented: a bullet item (see opensBulletItem), or up to nine digits, "."
// or ")", white space and a character that may follow a cut.
bool opensListItem(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  if (text[at] == '-' || text[at] == '+' || text[at] == '*') return opensBulletItem(text, at);
  std::size_t i = at;
  while (i < text.size() && i - at < 9 && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == at || i + 2 >= text.size() || (text[i] != '.' && text[i] != ')')) return false;
  if (text[++i] != ' ' && text[i] != '\t') return false;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i < text.size() && mayFollowCut(text[i]);
}

// The paragraph of the last item of `list` when that item holds just that
// paragraph (no task): the item renders as its marker and the paragraph's
// text, filled in with the item's paragraph style (see TextRendering::list).
std::optional<markup::Markup> lastItemParagraph(const markup::Markup& list) {
  if (!list.isList() || list.childCount() == 0) return std::nullopt;
  const markup::Markup item = list.child(list.childCount() - 1);
  if (item.childCount() != 1 || item.checkbox() || item.child(0).kind() != markup::NodeKind::Paragraph) {
    return std::nullopt;
  }
  return item.child(0);
}

// `list`, a block of `source` that its last line ends, rendered as
// `rendered`, cut where splitLastLine() cuts the paragraph of its last item
// (after `notBefore`): its text up to the cut and from there on, with what
// that item's text is filled in with. None when the list is no text, its
// last item holds more than a paragraph, or its text does not end with the
// paragraph's rest.
struct ListSplit {
  ViewHierarchy head, tail;
  std::size_t at = 0;
  ui::TextAttributes fill;
};
std::optional<ListSplit> splitList(const markup::Markup& list, ViewHierarchy& rendered, std::string_view source,
                                   std::size_t notBefore, Renderer& renderer, const RendererConfiguration& configuration) {
  const std::optional<markup::Markup> paragraph = lastItemParagraph(list);
  ui::AttributedString* whole = rendered.isTextLeaf() ? rendered.mutableLeadingText() : nullptr;
  if (!paragraph || !whole) return std::nullopt;
  std::optional<LineSplit> cut = splitLastLine(*paragraph, 0, false, source, notBefore, renderer, configuration, true);
  const ui::AttributedString* tail = cut && cut->tail.isTextLeaf() ? cut->tail.mutableLeadingText() : nullptr;
  const std::size_t n = whole->length();
  if (!tail || n <= tail->length() || whole->utf16().compare(n - tail->length(), tail->length(), tail->utf16()) != 0) {
    return std::nullopt;
  }
  const std::size_t t = tail->length();
  return ListSplit{ViewHierarchy::text(whole->substring({0, n - t})), ViewHierarchy::text(whole->substring({n - t, t})),
                   cut->at, ui::TextAttributes{.paragraphStyle = whole->attributes(n - 1).paragraphStyle}};
}

// What `markdown` defines as the parser reads it: each label it may define
// (see ReferenceLabels::definitionLabels), by the parser's key, with the
// destination and title of a link to it. Each label is looked up by a link
// of its own in a paragraph after the text, which links only a defined
// label.
// `complete`, when given, says whether every label was looked up (the text
// may end inside a block that takes in the lines after it, such as an HTML
// comment still open).
using Definitions = std::map<std::string, std::pair<std::string, std::string>>;
Definitions definitionsOf(std::string_view markdown, bool* complete = nullptr) {
  const std::vector<std::string_view> labels = ReferenceLabels::definitionLabels(markdown);
  std::string probe(markdown);
  probe += "\n\n";
  const int firstLine = static_cast<int>(std::count(probe.begin(), probe.end(), '\n')) + 1;
  for (std::string_view label : labels) probe.append("[").append(label).append("]\n\n");
  const markup::Markup document = markup::parseDocument(probe);
  Definitions definitions;
  std::size_t next = 0;
  for (std::size_t i = 0; i < document.childCount() && next < labels.size(); ++i) {
    const markup::Markup child = document.child(i);
    const std::optional<markup::SourceRange> range = child.range();
    if (!range || range->lowerBound.line < firstLine) continue;
    if (child.childCount() == 1 && child.child(0).kind() == markup::NodeKind::Link) {
      definitions.emplace(markup::linkLabelKey(labels[next]),
                          std::pair(child.child(0).destination(), child.child(0).title()));
    }
    ++next;
  }
  if (complete) *complete = next == labels.size();
  return definitions;
}

// What `markdown` defines when it is definitions alone, each of the plainer
// forms: "[label]:", its destination (on that line or the next), and
// maybe a title in double or single quotes (on the destination's line or
// the next), the end of a line after each. The label holds no bracket or
// backslash (at most 999 bytes); the destination is URL characters only,
// or characters but "<", ">", "\\" and "&" between angle brackets; the title
// holds neither its quote, a backslash, "&" nor a line feed. The parser
// reads such a destination and title as they are, so no parse is needed;
// none for any other text (also for a title still open, after which the
// parser reads a paragraph).
std::optional<Definitions> plainDefinitions(std::string_view markdown) {
  auto urlCharacter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~:/?#@!$+,;=%*").find(c) != std::string_view::npos;
  };
  const std::size_t n = markdown.size();
  auto skipSpaces = [&](std::size_t i) {
    while (i < n && (markdown[i] == ' ' || markdown[i] == '\t')) ++i;
    return i;
  };
  // The title at `i` (a quote), through its closing quote; npos when none.
  auto titleEnd = [&](std::size_t i) {
    const char quote = markdown[i];
    for (std::size_t j = i + 1; j < n; ++j) {
      if (markdown[j] == quote) return j + 1;
      if (markdown[j] == '\\' || markdown[j] == '&' || markdown[j] == '\n') return std::string_view::npos;
    }
    return std::string_view::npos;
  };
  auto isQuote = [](char c) { return c == '"' || c == '\''; };
  Definitions definitions;
  for (std::size_t at = 0; at < n;) {
    if (markdown[at] == '\n') {
      ++at;
      continue;
    }
    if (markdown[at] != '[') return std::nullopt;
    const std::size_t close = markdown.find("]:", at);
    if (close == std::string_view::npos || close - at > 1000) return std::nullopt;
    const std::string_view label = markdown.substr(at + 1, close - at - 1);
    if (label.find_first_of("[]\\\n") != std::string_view::npos) return std::nullopt;
    std::size_t i = skipSpaces(close + 2);
    if (i < n && markdown[i] == '\n') i = skipSpaces(i + 1);
    std::string_view destination;
    if (i < n && markdown[i] == '<') {
      const std::size_t end = markdown.find_first_of("<>\\&\n", i + 1);
      if (end == std::string_view::npos || markdown[end] != '>') return std::nullopt;
      destination = markdown.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      const std::size_t start = i;
      while (i < n && urlCharacter(markdown[i])) ++i;
      destination = markdown.substr(start, i - start);
    }
    if (destination.empty()) return std::nullopt;
    std::string_view title;
    std::size_t k = skipSpaces(i);
    if (k < n && markdown[k] != '\n') {
      // A title on the destination's line, after white space.
      if (k == i || !isQuote(markdown[k])) return std::nullopt;
      const std::size_t end = titleEnd(k);
      if (end == std::string_view::npos) return std::nullopt;
      title = markdown.substr(k + 1, end - k - 2);
      k = skipSpaces(end);
      if (k < n && markdown[k] != '\n') return std::nullopt;
    } else if (k < n) {
      // A title on the next line, or none.
      const std::size_t next = skipSpaces(k + 1);
      if (next < n && isQuote(markdown[next])) {
        const std::size_t end = titleEnd(next);
        if (end == std::string_view::npos) return std::nullopt;
        const std::size_t after = skipSpaces(end);
        if (after < n && markdown[after] != '\n') return std::nullopt;
        title = markdown.substr(next + 1, end - next - 2);
        k = after;
      }
    }
    std::string key = markup::linkLabelKey(label);
    if (key.empty()) return std::nullopt;
    definitions.emplace(std::move(key), std::pair(std::string(destination), std::string(title)));
    at = k < n ? k + 1 : n;
  }
  if (definitions.empty()) return std::nullopt;
  return definitions;
}

// The blocks (between blank lines) of `prepared`, a settled piece, that
// hold its definitions, when they define just what the piece defines: what
// a piece that uses the labels is parsed after. The piece itself otherwise.
std::string definitionBlocks(const std::string& prepared, const Definitions& definitions) {
  std::string blocks;
  std::size_t done = 0;
  for (std::string_view label : ReferenceLabels::definitionLabels(prepared)) {
    const std::size_t at = static_cast<std::size_t>(label.data() - prepared.data());
    if (at < done || !definitions.contains(markup::linkLabelKey(label))) continue;
    const std::size_t before = prepared.rfind("\n\n", at);
    const std::size_t start = before == std::string::npos ? 0 : std::max(before + 2, done);
    const std::size_t after = prepared.find("\n\n", at);
    const std::size_t end = after == std::string::npos ? prepared.size() : after + 1;
    blocks.append(prepared, start, end - start).append("\n");
    done = end;
  }
  if (blocks.size() >= prepared.size() || definitionsOf(blocks) != definitions) return prepared;
  return blocks;
}

// The target of a link to `destination`, as LinkAttributer gives it: the
// destination itself when it parses as a URL (its components read, no
// text attributed to find it); none otherwise (an empty destination takes
// the link colour instead, one that is no URL nothing). A definition
// streaming in gives its label another destination at every version.
std::optional<std::string> linkTarget(const std::string& destination) {
  if (destination.empty() || !foundation::UrlComponents::parse(destination).ok()) return std::nullopt;
  return destination;
}

// What the destinations that mark where a settled text's links lie begin
// with (see IncrementalRenderer::renderSettledText): a URL with a number
// drawn once for the process, which no text can hold but by chance.
const std::string& markerDestination() {
  static const std::string base = [] {
    std::random_device device;
    const unsigned long long number =
        (static_cast<unsigned long long>(device()) << 32) ^ static_cast<unsigned long long>(device());
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", number);
    return "https://links-" + std::string(digits) + ".invalid/";
  }();
  return base;
}

// Links of a text and the targets they take: each link's range and its
// target. (Sorted and gathered as such, and set as links alone: no
// attribute set, some hundreds of bytes, is made or merged for them.)
using LinkEdits = std::vector<std::pair<ui::TextRange, std::string>>;
// The links over `links` (each range from `start`) with their targets,
// added to `edits`.
void addLinkEdits(LinkEdits& edits, std::size_t start, const std::vector<std::pair<ui::TextRange, std::string>>& links) {
  for (const auto& [range, target] : links) edits.emplace_back(ui::TextRange{start + range.location, range.length}, target);
}
// The links over `edits` (in order) take their targets, in one edit of
// `text`.
void applyLinkEdits(ui::AttributedString& text, const LinkEdits& edits) { text.setLinks(edits); }
// The links over `links` (each range from `start` of `text`, in order)
// take the targets given, in one edit.
void retarget(ui::AttributedString& text, std::size_t start,
              const std::vector<std::pair<ui::TextRange, std::string>>& links) {
  LinkEdits edits;
  edits.reserve(links.size());
  addLinkEdits(edits, start, links);
  applyLinkEdits(text, std::move(edits));
}

// The length of the text that `blocks` (the head's, its components taken
// out) end with, which the next block's text joins.
std::size_t openLength(const std::optional<ViewHierarchy>& blocks) {
  if (!blocks) return 0;
  if (const ui::AttributedString* text = blocks->textLeaf()) return text->length();
  if (const ViewHierarchy::Branch* branch = blocks->branchValue()) return branch->trailing ? branch->trailing->length() : 0;
  return 0;
}
}  // namespace

IncrementalRenderer::IncrementalRenderer(RendererConfiguration configuration, RendererServices services)
    : configuration_(std::move(configuration)), services_(std::move(services)) {
  // One measurer for all the renders of pieces, as Renderer would make for
  // each.
  if (!services_.measurer) services_.measurer = std::make_shared<ui::ReferenceTextMeasurer>();
}

std::array<bool, IncrementalRenderer::kGates> IncrementalRenderer::readGates() const {
  std::array<bool, kGates> gates{};
  for (std::size_t i = 0; i < kGates; ++i) gates[i] = isGateOn(services_.gate, kGateNames[i]);
  return gates;
}

ComponentList IncrementalRenderer::renderWhole(std::string_view text) const {
  return ContentLoader::render(text, false, configuration_, false, services_);
}

ComponentList IncrementalRenderer::render(std::string_view text, std::size_t unchangedPrefix) {
  return render(text, unchangedPrefix, false);
}

ComponentList IncrementalRenderer::render(std::string_view text, std::size_t unchangedPrefix, bool restarted) {
  const auto& regex = MarkdownOptions::shared().regexOptions;
  if (!regex) return renderWhole(text);
  const std::array<bool, kGates> gates = readGates();
  // The head is a prefix of the last text rendered.
  const bool extendsHead =
      (unchangedPrefix >= head_.text.size() && text.size() >= head_.text.size()) || text.starts_with(head_.text);
  if (gates_ != gates || !extendsHead) {
    head_ = Head{};
    gates_ = gates;
  }
  tail_.reset();
  if (!behindLastPiece_ && !advance(text)) {
    head_ = Head{};
    return renderWhole(text);
  }
  // A delimiter row after the head's definitions, in their paragraph,
  // makes them none: the head goes back to before them.
  if (head_.definitionRun != SIZE_MAX && mayHoldDelimiterRow(text.substr(head_.text.size()))) {
    if (behindLastPiece_) return renderWhole(text);
    head_.definitionCutsFrom = text.size();
    restore(head_.marks.begin() + static_cast<std::ptrdiff_t>(head_.definitionRun));
    return render(text, 0, restarted);
  }
  // The tail as the last piece settled rendered it, when it did.
  std::optional<RenderedTail> kept = std::exchange(tail_, std::nullopt);
  if (kept && (behindLastPiece_ || kept->textSize != text.size() || kept->headSize != head_.text.size() ||
               kept->pieces != head_.marks.size())) {
    kept.reset();
  }

  std::string prepared;
  if (kept) {
    prepared = std::move(kept->prepared);
  } else {
    const std::string_view tail = text.substr(head_.text.size());
    MarkdownPreprocessor::Piece piece =
        MarkdownPreprocessor::preprocessPiece(tail, *regex, services_.gate, head_.carry, false);
    if (!piece.consistent) {
      head_ = Head{};
      return renderWhole(text);
    }
    prepared = std::move(piece.text);
  }
  if (!head_.hasText) trimStart(prepared);
  trimEnd(prepared);
  // A final "\n-" loses its hyphen, also when the line feed ends the head.
  const bool hyphenAlone = head_.hasText && prepared == "-";
  if (prepared.ends_with("\n-") || hyphenAlone) prepared.pop_back();
  if (!kept && !head_.midLine.empty()) {
    // The head ends inside the tail's first line: the tail goes on from
    // there, unless that line's start is rewritten otherwise now (or the
    // rest of it would begin with white space), which takes the head back
    // to before the line's pieces inside it.
    const std::size_t n = head_.midLine.size();
    if (prepared.size() <= n || !prepared.starts_with(head_.midLine) || isSpaceOrNewline(prepared[n])) {
      if (behindLastPiece_) return renderWhole(text);
      head_.noMidLineAt = head_.text.size();
      restore(head_.marks.begin() + static_cast<std::ptrdiff_t>(head_.midLineStart));
      return render(text, 0, restarted);
    }
    prepared.erase(0, n);
    if (head_.itemFill && prepared.find_first_of("\r\n") != std::string::npos) {
      // The head ends inside the last line of a list's last item, whose
      // rest is parsed as a line of prose: once a line follows (which may
      // begin an item, or go on with this one), the head goes back to before
      // the list's pieces inside it, and the list renders (and settles)
      // whole.
      if (behindLastPiece_) return renderWhole(text);
      restore(head_.marks.begin() + static_cast<std::ptrdiff_t>(head_.midLineStart), false);
      return render(text, 0, restarted);
    }
  }
  if (head_.hasText && !hyphenAlone && !head_.table && !head_.inParagraph) {
    // The tail's first line must close the head's last block as it does in
    // the whole text.
    const std::size_t start = prepared.find_first_not_of('\n');
    bool joins = start == std::string::npos;
    if (!joins && (prepared[start] == ' ' || prepared[start] == '\t')) {
      // An indented line goes on with the head's last block, but for a
      // bullet item indented less than the content of the head's list's
      // last item (or after a block that is no list).
      const std::size_t indent = markerIndent(prepared, start);
      joins = indent == 0 || !opensBulletItemOnceRewritten(prepared, start) ||
              (head_.endsWithList && indent >= head_.listContent);
    }
    if (joins ||
        (head_.endsWithList && mayStartListItem(prepared[start]) && !opensBulletItemOnceRewritten(prepared, start))) {
      // The head does not depend on the text after it, which a later
      // version carries on, but the tail cannot yet join it: this version
      // is rendered from the head as it was before its last piece, whose
      // first line joins what comes before it, with that piece in the tail.
      if (behindLastPiece_ || head_.marks.empty()) return renderWhole(text);
      return renderBehindLastPiece(text);
    }
  }
  const ReferenceLabels fresh = ReferenceLabels::defined(prepared).without(head_.defined);
  bool stale = fresh.matchesEvery() ? head_.used.intersects(fresh) : head_.usedElsewhere.intersects(fresh);
  if (!stale && (head_.used.intersects(fresh) || !head_.tailKeys.empty())) {
    // The settled texts that use a label the tail defines (or defined at the
    // last render) are rendered again in place with the definition that
    // counts now.
    bool known = true;
    const std::optional<DefiningPiece> tail = fresh.empty() ? std::nullopt : tailDefinitions(prepared, known);
    std::vector<std::string> keys = head_.tailKeys;
    std::vector<std::string> tailKeys;
    if (tail) {
      for (const auto& entry : tail->values) tailKeys.push_back(entry.first);
      keys.insert(keys.end(), tailKeys.begin(), tailKeys.end());
      // A label defined at the last render and still (a definition
      // streaming in) is looked up once.
      std::sort(keys.begin(), keys.end());
      keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    }
    if (!known) {
      stale = head_.used.intersects(fresh);
    } else if (behindLastPiece_) {
      if (usersAreStale(keys, tail ? &*tail : nullptr)) return renderWhole(text);
    } else if (refreshUsers(keys, tail ? &*tail : nullptr)) {
      head_.tailKeys = std::move(tailKeys);
    } else {
      stale = true;
    }
  }
  if (stale) {
    // The tail may define a label that a piece of the head other than a
    // settled text was rendered without: the head settles again from its
    // first piece that uses it, now seeing the tail (see settle), unless it
    // just did.
    if (behindLastPiece_) return renderWhole(text);
    if (restarted || !rollBack(fresh)) {
      head_ = Head{};
      if (restarted) return renderWhole(text);
    }
    return render(text, 0, true);
  }

  // The labels the tail uses matter only to put the pieces that define
  // them before it.
  std::optional<PieceBlocks> rendered;
  if (kept) {
    rendered = PieceBlocks{std::move(kept->blocks), {}};
  } else if (beginsBlock() && plainDefinitions(prepared)) {
    // Definitions alone render nothing.
    rendered.emplace();
  } else {
    const ReferenceLabels used = head_.definingPieces.empty() ? ReferenceLabels() : ReferenceLabels::used(prepared);
    // A long last line of prose settles up to its last words (see
    // settleInLine), from the same parse.
    const bool cutLine = !behindLastPiece_ && mayCutLine(text, head_.text.size(), prepared, true);
    rendered = renderPiece(cutLine ? prepared : std::move(prepared), used, nullptr, 0, false, cutLine);
    if (rendered && rendered->lineHead) settleInLine(prepared, *rendered);
  }
  if (!rendered) {
    // The head's paragraph does not go on as its pieces assumed (a setext
    // underline or a table's delimiter row came, or the line after them
    // began another block): the head goes back to before that paragraph.
    if (behindLastPiece_ || !head_.inParagraph) return renderWhole(text);
    restore(head_.marks.begin() + static_cast<std::ptrdiff_t>(head_.paragraphStart));
    head_.paragraphCutsFrom = text.size();
    return render(text, 0, restarted);
  }
  std::vector<ViewHierarchy> blocks = std::move(rendered->blocks);
  // The open table goes on with the rows the tail begins with.
  if (head_.table) {
    const ComponentList* leaf = blocks.empty() ? nullptr : blocks.front().viewLeaf();
    if (!leaf || leaf->size() != 1 || !std::holds_alternative<component::Table>(leaf->front().content)) {
      return renderWhole(text);
    }
    blocks.front() = tableBlock(blocks.front());
  }
  if (!head_.blocks) return ViewHierarchy::merged(std::move(blocks)).flattenedComponents();
  ViewHierarchy all = *head_.blocks;
  for (ViewHierarchy& block : blocks) all = ViewHierarchy::joined(std::move(all), std::move(block));
  return std::move(all).flattenedComponents(head_.components);
}

ComponentList IncrementalRenderer::renderBehindLastPiece(std::string_view text) {
  // The head's state is swapped with that of its last mark for the render
  // and back after it: nothing settles meanwhile, and the head's shared
  // texts are not added to.
  Mark& mark = head_.marks.back();
  // Brought up to date with the settled texts rendered again since it was
  // made.
  if (!replaySplices(mark.blocks, mark.components, mark.table, mark.openSerial, mark.pieceId, mark.spliceLogSize)) {
    return renderWhole(text);
  }
  mark.spliceLogSize = head_.splices.size();
  auto swapState = [&] {
    std::swap(head_.carry, mark.carry);
    std::swap(head_.blocks, mark.blocks);
    std::swap(head_.components, mark.components);
    std::swap(head_.hasText, mark.hasText);
    std::swap(head_.endsWithList, mark.endsWithList);
    std::swap(head_.listContent, mark.listContent);
    std::swap(head_.endsWithHeading, mark.endsWithHeading);
    std::swap(head_.table, mark.table);
    std::swap(head_.inParagraph, mark.inParagraph);
    std::swap(head_.midLine, mark.midLine);
    std::swap(head_.midLineStart, mark.midLineStart);
    std::swap(head_.itemFill, mark.itemFill);
    std::swap(head_.openSerial, mark.openSerial);
  };
  const std::string lastPiece = head_.text.substr(mark.textSize);
  head_.text.resize(mark.textSize);
  swapState();
  behindLastPiece_ = true;
  ComponentList components = render(text, 0, false);
  behindLastPiece_ = false;
  swapState();
  head_.text.append(lastPiece);
  return components;
}

bool IncrementalRenderer::beginsBlock() const {
  const std::string_view before = lead();
  return before.empty() || before == kHeadingBefore;
}

std::string_view IncrementalRenderer::lead() const {
  if (head_.table) return head_.table->lead;
  if (!head_.midLine.empty()) return kLineBefore;
  if (head_.inParagraph) return kParagraphBefore;
  // A heading right after a heading has no spacing before it.
  if (head_.endsWithHeading) return kHeadingBefore;
  return {};
}

ViewHierarchy IncrementalRenderer::tableBlock(const ViewHierarchy& more) const {
  ComponentList rows = head_.table->rows;
  const ComponentList* leaf = more.viewLeaf();
  if (leaf && leaf->size() == 1) {
    if (const auto* table = std::get_if<component::Table>(&leaf->front().content)) {
      appendRows(rows, table->rows.list(), false);
    }
  }
  return ViewHierarchy::single(component::Table{head_.table->headers, std::move(rows)});
}

std::optional<IncrementalRenderer::PieceBlocks> IncrementalRenderer::renderPiece(std::string prepared,
                                                                             const ReferenceLabels& used,
                                                                             const markup::Markup* parsedAlone,
                                                                             int splitLine, bool atBlock,
                                                                             bool cutLine) const {
  std::string source = definitionsBefore(used);
  // The piece's blocks start on the lines after those put before it (the
  // lead's heading is not one of them; its table is).
  const int firstLine = static_cast<int>(std::count(source.begin(), source.end(), '\n')) + 1;
  const bool usesDefinitions = !source.empty();
  const std::string_view before = lead();
  source.append(before).append(prepared);
  const markup::Markup document = parsedAlone && !usesDefinitions ? *parsedAlone : markup::parseDocument(source);
  Renderer renderer(std::move(source), configuration_, services_, [](std::string) {});
  renderer.shareMarkerWidths(markerWidths_);
  std::optional<PieceBlocks> result(std::in_place);
  const bool inParagraph = head_.inParagraph;
  bool skipHeading = !before.empty() && !head_.table && !inParagraph;
  const int split = splitLine == 0 ? 0 : firstLine - 1 + splitLine;
  bool first = true, splitDone = split == 0 || atBlock;
  // The piece ends inside a paragraph, found before anything renders.
  for (std::size_t i = 0; i < document.childCount() && !splitDone; ++i) {
    const markup::Markup child = document.child(i);
    const std::optional<markup::SourceRange> range = child.range();
    if (!range || range->lowerBound.line >= split) return std::nullopt;
    if (range->upperBound.line < split) continue;
    if (child.kind() != markup::NodeKind::Paragraph) return std::nullopt;
    break;
  }
  for (std::size_t i = 0; i < document.childCount(); ++i) {
    const markup::Markup child = document.child(i);
    std::optional<markup::SourceRange> range;
    if (usesDefinitions || split != 0 || (inParagraph && first)) {
      range = child.range();
      if (!range) return std::nullopt;
    }
    if (usesDefinitions && range->lowerBound.line < firstLine) continue;
    if (atBlock && range->lowerBound.line < split && range->upperBound.line >= split) return std::nullopt;
    if (atBlock && isPieceCloser(child, split)) continue;  // the closer before the rest
    if (skipHeading) {
      skipHeading = false;
      first = false;
      continue;
    }
    const bool continues = inParagraph && std::exchange(first, false);
    const bool afterSplit = split != 0 && range->lowerBound.line >= split;
    if (afterSplit && !splitDone) return std::nullopt;  // the piece does not end inside a paragraph
    const bool splits = !splitDone && range->upperBound.line >= split;
    std::vector<ViewHierarchy>& into = afterSplit ? result->after : result->blocks;
    if (cutLine && i + 1 == document.childCount() && child.isList() &&
        ((split == 0 && !inParagraph && result->blocks.empty()) || afterSplit)) {
      // A list whose last item's last line, the text's, is cut inside
      // itself: the list's text up to the cut ends `blocks`, the rest of it
      // (which the item's paragraph style fills in) is its only block.
      ViewHierarchy list = renderer.visit(child);
      const std::size_t notBefore = afterSplit ? 0 : renderer.text().size() - prepared.size();
      if (std::optional<ListSplit> cut = splitList(child, list, renderer.text(), notBefore, renderer, configuration_)) {
        result->lineHead = std::move(cut->head);
        result->lineRest = renderer.text().size() - cut->at;
        result->itemFill = std::move(cut->fill);
        into.push_back(std::move(cut->tail));
        continue;
      }
      into.push_back(std::move(list));
      continue;
    }
    if (cutLine && split == 0 && i + 1 == document.childCount() && result->blocks.empty() &&
        child.kind() == markup::NodeKind::Paragraph) {
      // The piece's last line cut inside itself: the paragraph's text up to
      // the cut ends `blocks`, the rest of it is `after`.
      const bool inLine = continues && !head_.midLine.empty();
      std::size_t from = 0;
      if (continues && !inLine) {
        // After the lead's line of prose, its text and its break.
        from = 2;
        if (child.childCount() < 2 || child.child(0).kind() != markup::NodeKind::Text || !isLineBreak(child.child(1))) {
          from = SIZE_MAX;
        }
      }
      const std::size_t preparedStart = renderer.text().size() - prepared.size();
      if (from != SIZE_MAX && (!continues || range->lowerBound.line == firstLine)) {
        if (std::optional<LineSplit> cut =
                splitLastLine(child, from, inLine, renderer.text(), preparedStart, renderer, configuration_)) {
          if (inLine && head_.itemFill && !(fillItemText(cut->head, *head_.itemFill) && fillItemText(cut->tail, *head_.itemFill))) {
            return std::nullopt;
          }
          result->lineHead = std::move(cut->head);
          result->lineRest = renderer.text().size() - cut->at;
          into.push_back(std::move(cut->tail));
          continue;
        }
      }
    }
    if (continues || splits) {
      // The head's paragraph going on (its first line, the head's last,
      // left out; or the stand-in for the start of the line the head ends
      // inside, taken off), or the paragraph the piece ends inside.
      if (child.kind() != markup::NodeKind::Paragraph) return std::nullopt;
      if (continues && range->lowerBound.line != firstLine) return std::nullopt;
      const bool inLine = continues && !head_.midLine.empty();
      const std::size_t from = continues && !inLine ? 1 : 0;
      const std::size_t at = splits ? static_cast<std::size_t>(split - range->lowerBound.line) : kToTheEnd;
      // The paragraph's source lines, from its first.
      std::string_view lines = renderer.text();
      for (int line = 1; line < range->lowerBound.line && !lines.empty(); ++line) {
        const std::size_t next = lines.find('\n');
        lines.remove_prefix(next == std::string_view::npos ? lines.size() : next + 1);
      }
      std::optional<ViewHierarchy> part = paragraphPart(child, from, at, lines, renderer, configuration_);
      if (!part || (inLine && !dropLineBefore(*part))) return std::nullopt;
      if (inLine && head_.itemFill && !fillItemText(*part, *head_.itemFill)) return std::nullopt;
      result->blocks.push_back(std::move(*part));
      if (splits) {
        std::optional<ViewHierarchy> rest = paragraphPart(child, at, kToTheEnd, lines, renderer, configuration_);
        if (!rest) return std::nullopt;
        splitDone = true;
        // The rest's line cut inside itself, when it is the text's last.
        if (cutLine && i + 1 == document.childCount()) {
          const std::optional<std::size_t> from = childAfterLine(child, at);
          std::optional<LineSplit> cut;
          if (from) cut = splitLastLine(child, *from, false, renderer.text(), 0, renderer, configuration_);
          if (cut) {
            result->lineHead = std::move(cut->head);
            result->lineRest = renderer.text().size() - cut->at;
            result->after.push_back(std::move(cut->tail));
            continue;
          }
        }
        result->after.push_back(std::move(*rest));
      }
      continue;
    }
    if (result->blocks.empty() && head_.table && child.kind() == markup::NodeKind::Table) {
      // The open table's rows only (its header is the head's): see
      // tableBlock.
      ComponentList rows;
      for (const markup::Markup& part : child.children()) {
        if (part.kind() != markup::NodeKind::TableBody) continue;
        for (const markup::Markup& row : part.children()) rows.append(renderer.visit(row).flattenedComponents());
      }
      result->blocks.push_back(ViewHierarchy::single(component::Table{ComponentList(), std::move(rows)}));
      continue;
    }
    if (cutLine && afterSplit && i + 1 == document.childCount() && child.kind() == markup::NodeKind::Paragraph) {
      // The rest, a paragraph of one line, cut inside it.
      if (std::optional<LineSplit> cut = splitLastLine(child, 0, false, renderer.text(), 0, renderer, configuration_)) {
        result->lineHead = std::move(cut->head);
        result->lineRest = renderer.text().size() - cut->at;
        into.push_back(std::move(cut->tail));
        continue;
      }
    }
    into.push_back(renderer.visit(child));
  }
  if (!splitDone) return std::nullopt;
  return result;
}

std::string IncrementalRenderer::definitionsBefore(const ReferenceLabels& used) const {
  // The first definition of a label is the one that counts: for each label
  // used, the first piece that defines it.
  std::string source;
  if (used.empty() || (!firstDefiner_ && !lastDefiner_ && head_.definingPieces.empty())) return source;
  auto append = [&](const DefiningPiece& piece) { source.append(piece.text).append(kPieceCloser); };
  if (used.matchesEvery()) {
    // Such a label may be any label: every piece defines it.
    if (firstDefiner_) append(*firstDefiner_);
    for (const DefiningPiece& piece : head_.definingPieces) append(piece);
    if (lastDefiner_) append(*lastDefiner_);
    return source;
  }
  bool first = false, last = false;
  std::vector<std::size_t> pieces;
  for (const std::string& key : used.keys()) {
    if (firstDefiner_ && firstDefiner_->values.contains(key)) {
      first = true;
    } else if (const auto it = head_.firstDefiner.find(key); it != head_.firstDefiner.end()) {
      pieces.push_back(it->second);
    } else if (lastDefiner_ && lastDefiner_->values.contains(key)) {
      last = true;
    }
  }
  std::sort(pieces.begin(), pieces.end());
  pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
  if (first) append(*firstDefiner_);
  for (const std::size_t piece : pieces) append(head_.definingPieces[piece]);
  if (last) append(*lastDefiner_);
  return source;
}

void IncrementalRenderer::addDefiningPiece(DefiningPiece piece) {
  for (const auto& entry : piece.values) head_.firstDefiner.try_emplace(entry.first, head_.definingPieces.size());
  head_.definingPieces.push_back(std::move(piece));
}

bool IncrementalRenderer::rollBack(const ReferenceLabels& labels) {
  auto first = std::find_if(head_.marks.begin(), head_.marks.end(),
                            [&](const Mark& mark) { return mark.used.intersects(labels); });
  if (first == head_.marks.end()) return false;
  restore(first);
  return true;
}

void IncrementalRenderer::restore(std::deque<Mark>::iterator first, bool sharedSince) {
  tail_.reset();  // rendered after a head that is no more
  Mark& mark = *first;
  for (auto it = first; it != head_.marks.end(); ++it) {
    head_.used.subtract(it->used);
    if (!it->text) {
      head_.usedElsewhere.subtract(it->used);
      continue;
    }
    for (const std::string& key : it->text->keys) {
      std::vector<std::uint64_t>& users = head_.users[key];
      while (!users.empty() && users.back() >= mark.pieceId) users.pop_back();
    }
  }
  head_.text.resize(mark.textSize);
  head_.carry = mark.carry;
  head_.blocks = std::move(mark.blocks);
  head_.components = std::move(mark.components);
  head_.hasText = mark.hasText;
  head_.endsWithList = mark.endsWithList;
  head_.listContent = mark.listContent;
  head_.endsWithHeading = mark.endsWithHeading;
  head_.table = std::move(mark.table);
  head_.inParagraph = mark.inParagraph;
  head_.paragraphStart = mark.paragraphStart;
  head_.midLine = std::move(mark.midLine);
  head_.midLineStart = mark.midLineStart;
  head_.itemFill = std::move(mark.itemFill);
  head_.definingPieces.resize(mark.definingPieces);
  std::erase_if(head_.firstDefiner, [&](const auto& entry) { return entry.second >= mark.definingPieces; });
  head_.defined = ReferenceLabels();
  for (const DefiningPiece& piece : head_.definingPieces) head_.defined.add(piece.defines);
  head_.triedUpTo = mark.textSize;
  head_.waitFor = 0;
  head_.definitionRun = mark.definitionRun;
  head_.openSerial = mark.openSerial;
  head_.closedAt.resize(mark.openSerial);
  const std::uint64_t firstGone = mark.pieceId;
  const std::size_t spliceLogSize = mark.spliceLogSize;
  head_.marks.erase(first, head_.marks.end());
  // The open text the head goes back to shares storage that the head went
  // on filling: sharing it again would start a store twice as large as the
  // last, at every going back. A copy of its own starts anew.
  if (head_.blocks && sharedSince) {
    if (ui::AttributedString* open = head_.blocks->mutableTrailingText()) *open = open->substring({0, open->length()});
  }
  // The settled texts of the pieces before it rendered again since.
  std::erase_if(head_.splices, [&](const Splice& splice) { return splice.pieceId >= firstGone; });
  if (!replaySplices(head_.blocks, head_.components, head_.table, head_.openSerial, firstGone, spliceLogSize)) {
    head_ = Head{};
  }
}

IncrementalRenderer::Mark& IncrementalRenderer::pushMark(const ReferenceLabels& used) {
  head_.marks.push_back(Mark{head_.text.size(), head_.carry, head_.blocks, head_.components, head_.hasText,
                             head_.endsWithList, head_.endsWithHeading, head_.table, head_.definingPieces.size(),
                             used, head_.inParagraph, head_.paragraphStart, head_.listContent, head_.midLine,
                             head_.midLineStart, head_.itemFill});
  Mark& mark = head_.marks.back();
  mark.definitionRun = head_.definitionRun;
  mark.pieceId = head_.nextPieceId++;
  mark.openSerial = head_.openSerial;
  mark.spliceLogSize = head_.splices.size();
  return mark;
}

void IncrementalRenderer::noteJoined(bool joinedView, std::size_t openBefore, std::size_t componentsBefore) {
  if (!joinedView) return;
  head_.closedAt.push_back(openBefore > 0 ? componentsBefore : SIZE_MAX);
  ++head_.openSerial;
}

const std::pair<std::string, std::string>* IncrementalRenderer::definitionOf(const std::string& key,
                                                                           const DefiningPiece* tail) const {
  if (const auto first = head_.firstDefiner.find(key); first != head_.firstDefiner.end()) {
    return &head_.definingPieces[first->second].values.at(key);
  }
  if (tail) {
    if (auto it = tail->values.find(key); it != tail->values.end()) return &it->second;
  }
  return nullptr;
}

std::optional<IncrementalRenderer::DefiningPiece> IncrementalRenderer::tailDefinitions(const std::string& prepared,
                                                                                      bool& known) const {
  // As renderPiece parses the tail: after lead().
  std::string parsed = std::string(lead()).append(prepared);
  // (Lines of definitions alone, as a tail streaming them in holds, read
  // without a parse when they begin a block.)
  std::optional<Definitions> plain = beginsBlock() ? plainDefinitions(prepared) : std::nullopt;
  known = true;
  Definitions definitions = plain ? std::move(*plain) : definitionsOf(parsed, &known);
  if (!known) {
    // A fence or HTML block still open at the end holds no definition, and
    // takes in the lines that look them up: they are looked up in the text
    // before it.
    const markup::Markup document = markup::parseDocument(parsed);
    const std::size_t count = document.childCount();
    const markup::Markup last = count > 0 ? document.child(count - 1) : document;
    const std::optional<markup::SourceRange> range = count > 0 ? last.range() : std::nullopt;
    if (!range || range->lowerBound.line < 1 ||
        (last.kind() != markup::NodeKind::CodeBlock && last.kind() != markup::NodeKind::HTMLBlock)) {
      return std::nullopt;
    }
    std::size_t at = 0;
    for (int line = 1; line < range->lowerBound.line && at != std::string::npos; ++line) {
      at = parsed.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return std::nullopt;
    parsed.resize(at);
    definitions = definitionsOf(parsed, &known);
  }
  if (!known || definitions.empty()) return std::nullopt;
  DefiningPiece piece{definitionBlocks(parsed, definitions), {}, definitions};
  // Put before a piece, it ends in a line feed as a settled piece does.
  if (!piece.text.ends_with('\n')) piece.text.push_back('\n');
  for (const auto& entry : definitions) piece.defines.addKey(entry.first);
  return piece;
}

std::optional<IncrementalRenderer::PieceBlocks> IncrementalRenderer::renderSettledPiece(Mark& mark,
                                                                                     const DefiningPiece* tail,
                                                                                     const DefiningPiece* first) {
  // Rendered as it was, after the head as it was then (the mark's state),
  // with the definitions that count now.
  const SettledText& settled = *mark.text;
  ReferenceLabels used;
  for (const std::string& key : settled.keys) used.addKey(key);
  auto swapState = [&] {
    std::swap(head_.inParagraph, mark.inParagraph);
    std::swap(head_.midLine, mark.midLine);
    std::swap(head_.endsWithHeading, mark.endsWithHeading);
    std::swap(head_.table, mark.table);
    std::swap(head_.itemFill, mark.itemFill);
  };
  swapState();
  firstDefiner_ = first;
  lastDefiner_ = tail;
  std::optional<PieceBlocks> rendered = renderPiece(settled.prepared, used, nullptr);
  firstDefiner_ = nullptr;
  lastDefiner_ = nullptr;
  swapState();
  return rendered;
}

std::optional<ui::AttributedString> IncrementalRenderer::renderSettledText(Mark& mark, const DefiningPiece* tail) {
  SettledText& settled = *mark.text;
  // Each label that a definition with a URL counts for is rendered with a
  // destination of its own instead (a URL too, so its links render alike),
  // defined before the others: the links that take it are those to the
  // label, which then take their targets. A label that its key would not
  // spell is left as it is.
  DefiningPiece markers;
  MarkedLabels byMarker;  // the key and target of each marker target
  if (!settled.views && !settled.rows) {
    for (const std::string& key : settled.keys) {
      const auto definition = definitionOf(key, tail);
      std::optional<std::string> target = definition ? linkTarget(definition->first) : std::nullopt;
      if (!target || !spellsItsLabel(key)) continue;
      const std::string destination = markerDestination() + std::to_string(byMarker.size());
      std::optional<std::string> marker = linkTarget(destination);
      if (!marker) continue;
      markers.text.append("[").append(key).append("]: ").append(destination).append("\n");
      markers.values.emplace(key, std::pair(destination, std::string()));
      markers.defines.addKey(key);
      byMarker.emplace(std::move(*marker), std::pair(key, std::move(*target)));
    }
  }
  settled.links.clear();
  return renderMarkedText(mark, tail, byMarker.empty() ? nullptr : &markers, byMarker, settled.links);
}

std::optional<ui::AttributedString> IncrementalRenderer::renderMarkedText(
    Mark& mark, const DefiningPiece* tail, const DefiningPiece* markers, const MarkedLabels& byMarker,
    std::map<std::string, std::vector<ui::TextRange>>& links) {
  const SettledText& settled = *mark.text;
  std::optional<PieceBlocks> rendered = renderSettledPiece(mark, tail, markers);
  if (!rendered) return std::nullopt;
  const std::size_t leading = std::min(settled.leading, rendered->blocks.size());
  if (leading == 0 || (settled.leading != SIZE_MAX && leading != settled.leading)) return std::nullopt;
  std::optional<ViewHierarchy> all;
  for (std::size_t i = 0; i < leading; ++i) {
    if (!rendered->blocks[i].isTextLeaf()) return std::nullopt;
    all = all ? ViewHierarchy::joined(std::move(*all), std::move(rendered->blocks[i])) : std::move(rendered->blocks[i]);
  }
  ui::AttributedString text = *all->textLeaf();
  if (byMarker.empty()) return text;
  std::vector<std::pair<ui::TextRange, std::string>> targets;
  for (const ui::AttributedString::Run& run : text.runs()) {
    const auto marked = run.attributes.link ? byMarker.find(*run.attributes.link) : byMarker.end();
    if (marked == byMarker.end()) continue;
    links[marked->second.first].push_back(run.range);
    targets.emplace_back(run.range, marked->second.second);
  }
  // A label marked whose links render without a target (their text holds
  // more than text) has none to take.
  for (const auto& entry : byMarker) links.try_emplace(entry.second.first);
  retarget(text, 0, targets);
  return text;
}

void IncrementalRenderer::renderIfDefined(Mark& mark) {
  // Each label undefined, of at most this many: a render each.
  constexpr std::size_t kUndefined = 2;
  SettledText& settled = *mark.text;
  if (settled.views || settled.rows) return;
  std::vector<std::string> undefined;
  for (const std::string& key : settled.keys) {
    if (!settled.resolved.contains(key)) undefined.push_back(key);
  }
  if (undefined.empty() || undefined.size() > kUndefined) return;
  const std::string destination = markerDestination() + "0";
  const std::optional<std::string> marker = linkTarget(destination);
  if (!marker) return;
  for (const std::string& key : undefined) {
    if (!spellsItsLabel(key)) continue;
    DefiningPiece markers;
    markers.text.append("[").append(key).append("]: ").append(destination).append("\n");
    markers.values.emplace(key, std::pair(destination, std::string()));
    markers.defines.addKey(key);
    const MarkedLabels byMarker{{*marker, {key, *marker}}};
    std::map<std::string, std::vector<ui::TextRange>> links;
    std::optional<ui::AttributedString> text = renderMarkedText(mark, nullptr, &markers, byMarker, links);
    if (!text) continue;
    settled.ifDefined.emplace(key, SettledText::Defined{std::move(*text), std::move(links[key])});
  }
}

std::optional<ui::AttributedString> IncrementalRenderer::definedText(
    SettledText& settled, const DefiningPiece* tail, std::map<std::string, std::optional<std::string>>& targets) {
  if (settled.ifDefined.empty()) return std::nullopt;
  // The labels it resolved resolve alike, and one label more does, by a URL.
  const std::string* added = nullptr;
  std::optional<std::string> target;
  for (const std::string& key : settled.keys) {
    const auto definition = definitionOf(key, tail);
    if (const auto resolved = settled.resolved.find(key); resolved != settled.resolved.end()) {
      if (!definition || *definition != resolved->second) return std::nullopt;
      continue;
    }
    if (!definition) continue;
    if (added) return std::nullopt;
    added = &key;
    auto known = targets.find(definition->first);
    if (known == targets.end()) known = targets.emplace(definition->first, linkTarget(definition->first)).first;
    target = known->second;
    if (!target) return std::nullopt;
  }
  const auto defined = added ? settled.ifDefined.find(*added) : settled.ifDefined.end();
  if (defined == settled.ifDefined.end()) return std::nullopt;
  ui::AttributedString text = defined->second.text;
  std::vector<std::pair<ui::TextRange, std::string>> links;
  for (const ui::TextRange& range : defined->second.links) links.emplace_back(range, *target);
  retarget(text, 0, links);
  settled.links.clear();
  settled.links.emplace(*added, defined->second.links);
  return text;
}

bool IncrementalRenderer::spellsItsLabel(const std::string& key) {
  if (const auto known = spelled_.find(key); known != spelled_.end()) return known->second;
  // Each line of markers a complete definition, the lines one after
  // another are too.
  const std::string destination = markerDestination() + "0";
  const Definitions expected{{key, {destination, ""}}};
  const bool spells = key.find_first_of("[]\\\n") == std::string::npos &&
                      definitionsOf("[" + key + "]: " + destination + "\n") == expected;
  spelled_.emplace(key, spells);
  return spells;
}

std::optional<IncrementalRenderer::Splice> IncrementalRenderer::linkPatch(
    std::uint64_t id, const SettledText& settled, const DefiningPiece* tail,
    std::map<std::string, std::optional<std::string>>& targets) const {
  if (settled.views || settled.rows) return std::nullopt;
  Splice splice{id, settled.serial, settled.start, settled.end, {}};
  splice.patch = true;
  for (const std::string& key : settled.keys) {
    const auto definition = definitionOf(key, tail);
    const auto resolved = settled.resolved.find(key);
    const bool defined = resolved != settled.resolved.end();
    if (defined ? definition && resolved->second == *definition : !definition) continue;
    // A label that turns defined or undefined turns text into a link or
    // back: the piece is parsed again.
    if (!defined || !definition) return std::nullopt;
    // A link's target is its destination's: a definition that only gives
    // the label another title (its title line streaming in) changes none.
    if (resolved->second.first == definition->first) continue;
    const auto links = settled.links.find(key);
    if (links == settled.links.end()) return std::nullopt;
    auto target = targets.find(definition->first);
    if (target == targets.end()) target = targets.emplace(definition->first, linkTarget(definition->first)).first;
    if (!target->second) return std::nullopt;
    for (const ui::TextRange& range : links->second) splice.links.emplace_back(range, *target->second);
  }
  std::sort(splice.links.begin(), splice.links.end(),
            [](const auto& a, const auto& b) { return a.first.location < b.first.location; });
  return splice;
}

std::optional<IncrementalRenderer::SettledBlocks> IncrementalRenderer::renderSettledBlocks(Mark& mark,
                                                                                         const DefiningPiece* tail) {
  std::optional<PieceBlocks> rendered = renderSettledPiece(mark, tail);
  if (!rendered) return std::nullopt;
  std::optional<SettledBlocks> blocks = joinedApart(std::move(rendered->blocks));
  if (!blocks || blocks->components.size() != mark.text->componentCount) return std::nullopt;
  return blocks;
}

std::optional<ComponentList> IncrementalRenderer::renderSettledRows(Mark& mark, const DefiningPiece* tail) {
  std::optional<PieceBlocks> rendered = renderSettledPiece(mark, tail);
  if (!rendered || rendered->blocks.size() != 1) return std::nullopt;
  const ComponentList* leaf = rendered->blocks.front().viewLeaf();
  const auto* table = leaf && leaf->size() == 1 ? std::get_if<component::Table>(&leaf->front().content) : nullptr;
  if (!table || table->rows.size() != mark.text->rowCount) return std::nullopt;
  for (const ViewComponent& row : table->rows) {
    if (!std::holds_alternative<component::TableRow>(row.content)) return std::nullopt;
  }
  return table->rows.list();
}

std::optional<IncrementalRenderer::SettledBlocks> IncrementalRenderer::joinedApart(std::vector<ViewHierarchy> blocks) {
  // Joined on their own as they join onto the head: texts before the first
  // view, components, texts after the last.
  if (blocks.empty()) return std::nullopt;
  ViewHierarchy all = ViewHierarchy::merged(std::move(blocks));
  if (all.isTextLeaf()) return std::nullopt;
  std::optional<SettledBlocks> apart(std::in_place);
  if (ui::AttributedString* trailing = all.mutableTrailingText()) apart->trailing = std::move(*trailing);
  if (ui::AttributedString* leading = all.mutableLeadingText()) apart->leading = *leading;
  all = all.withLeadingText(std::nullopt);
  apart->components = all.takeComponents();
  return apart;
}

IncrementalRenderer::Mark* IncrementalRenderer::markOfPiece(std::uint64_t id) {
  auto it = std::lower_bound(head_.marks.begin(), head_.marks.end(), id,
                             [](const Mark& mark, std::uint64_t at) { return mark.pieceId < at; });
  return it != head_.marks.end() && it->pieceId == id ? &*it : nullptr;
}

std::vector<std::uint64_t> IncrementalRenderer::staleUsers(const std::vector<std::string>& keys,
                                                           const DefiningPiece* tail, bool firstOnly) {
  std::vector<std::uint64_t> stale;
  for (const std::string& key : keys) {
    const auto users = head_.users.find(key);
    if (users == head_.users.end()) continue;
    const auto definition = definitionOf(key, tail);
    for (const std::uint64_t id : users->second) {
      const Mark* mark = markOfPiece(id);
      if (!mark || !mark->text) continue;
      const auto resolved = mark->text->resolved.find(key);
      const bool same = resolved == mark->text->resolved.end() ? !definition : definition && resolved->second == *definition;
      if (same) continue;
      stale.push_back(id);
      if (firstOnly) return stale;
    }
  }
  return stale;
}

bool IncrementalRenderer::usersAreStale(const std::vector<std::string>& keys, const DefiningPiece* tail) {
  return !staleUsers(keys, tail, true).empty();
}

bool IncrementalRenderer::refreshUsers(const std::vector<std::string>& keys, const DefiningPiece* tail) {
  std::vector<std::uint64_t> stale = staleUsers(keys, tail, false);
  std::sort(stale.begin(), stale.end());
  stale.erase(std::unique(stale.begin(), stale.end()), stale.end());
  // From the last to the first, so that each text lies where it did; the
  // texts of closed components are rewritten once for all of their pieces.
  // Each closed text rewritten, and whether more than its links' targets
  // changed (it is then filled in again as a text component).
  std::map<std::size_t, std::pair<ui::AttributedString, bool>> closedTexts;
  std::map<std::string, std::optional<std::string>> targets;  // the link target of each destination
  bool openChanged = false;
  // The links retargeted in the open text (kOpenText) and in each closed
  // one (by its component), edited together: one pass over a long text's
  // stores for all of them. Made before any other edit of the same text.
  constexpr std::size_t kOpenText = SIZE_MAX;
  std::map<std::size_t, LinkEdits> retargeted;
  auto retargetNow = [&](std::size_t which) {
    const auto it = retargeted.find(which);
    if (it == retargeted.end()) return;
    LinkEdits& edits = it->second;
    std::sort(edits.begin(), edits.end(),
              [](const auto& a, const auto& b) { return a.first.location < b.first.location; });
    ui::AttributedString* text = which == kOpenText ? head_.blocks->mutableTrailingText() : &closedTexts[which].first;
    applyLinkEdits(*text, std::move(edits));
    retargeted.erase(it);
  };
  // The texts after piece `id` in the open text `serial` move by `shift`:
  // noted here, and moved in one pass over the marks once all are rendered
  // (a piece's text is only read before the pieces before it move it).
  struct Shift {
    std::uint64_t id = 0;
    std::size_t serial = 0;
    std::ptrdiff_t by = 0;
  };
  std::vector<Shift> shifts;
  auto shiftAfter = [&](std::uint64_t id, std::size_t serial, std::ptrdiff_t shift) {
    if (shift != 0) shifts.push_back({id, serial, shift});
  };
  auto moveShifted = [&] {
    if (shifts.empty()) return;
    // Noted from the last piece to the first. The marks are walked from the
    // first piece after the first shifted one, up to the last whose texts
    // lie in a shifted open text (a mark's text lies in the open text of
    // the mark, numbered in the order of the pieces; a piece of rows has no
    // text there).
    std::reverse(shifts.begin(), shifts.end());
    std::size_t lastSerial = 0;
    for (const Shift& shift : shifts) lastSerial = std::max(lastSerial, shift.serial);
    std::map<std::size_t, std::ptrdiff_t> moved;  // by open text, of the pieces passed
    auto next = shifts.begin();
    auto mark = std::upper_bound(head_.marks.begin(), head_.marks.end(), shifts.front().id,
                                 [](std::uint64_t at, const Mark& other) { return at < other.pieceId; });
    for (; mark != head_.marks.end() && mark->openSerial <= lastSerial; ++mark) {
      for (; next != shifts.end() && next->id < mark->pieceId; ++next) moved[next->serial] += next->by;
      if (!mark->text || mark->text->rows) continue;
      const auto by = moved.find(mark->text->serial);
      if (by == moved.end() || by->second == 0) continue;
      mark->text->start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(mark->text->start) + by->second);
      mark->text->end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(mark->text->end) + by->second);
    }
    shifts.clear();
  };
  auto finish = [&](bool done) {
    moveShifted();
    while (!retargeted.empty()) retargetNow(retargeted.begin()->first);
    if (openChanged) head_.blocks->shareTexts();
    if (!closedTexts.empty()) {
      std::vector<std::pair<std::size_t, ViewComponent>> changes;
      changes.reserve(closedTexts.size());
      for (auto& [at, text] : closedTexts) {
        ViewComponent replaced = text.second ? ViewComponent::filledTextComponent(std::move(text.first))
                                             : ViewComponent{component::Text{std::move(text.first)}, 0};
        replaced.indent = head_.components[at].indent;
        changes.emplace_back(at, std::move(replaced));
      }
      head_.components.replace(std::move(changes));
    }
    return done;
  };
  // A settled text's splice made in the head's open text or in the closed
  // text component of its number.
  auto spliceText = [&](const Splice& splice) {
    if (splice.serial == head_.openSerial) {
      ui::AttributedString* open = head_.blocks ? head_.blocks->mutableTrailingText() : nullptr;
      if (!open || open->length() < splice.end) return false;
      if (splice.patch) {
        addLinkEdits(retargeted[kOpenText], splice.start, splice.links);
      } else {
        retargetNow(kOpenText);
        open->replaceCharacters({splice.start, splice.end - splice.start}, splice.text);
      }
      openChanged = true;
      return true;
    }
    if (splice.serial > head_.openSerial || splice.serial >= head_.closedAt.size()) return false;
    const std::size_t at = head_.closedAt[splice.serial];
    const auto* closed =
        at < head_.components.size() ? std::get_if<component::Text>(&head_.components[at].content) : nullptr;
    if (!closed) return false;
    auto [entry, added] = closedTexts.try_emplace(at);
    auto& [text, refill] = entry->second;
    if (added) text = closed->text();
    // (A closed text's last line feeds were dropped, see applySplice.)
    if (text.length() < splice.start) return false;
    if (splice.patch) {
      addLinkEdits(retargeted[at], splice.start, splice.links);
    } else {
      retargetNow(at);
      // Filled in as a text component is, the rest of the text being so
      // already.
      ui::AttributedString piece = splice.text;
      ViewComponent::fillTextDefaults(piece, {0, piece.length()});
      text.replaceCharacters({splice.start, std::min(splice.end, text.length()) - splice.start}, piece);
      refill = true;
    }
    return true;
  };
  auto difference = [](std::size_t now, std::size_t was) {
    return static_cast<std::ptrdiff_t>(now) - static_cast<std::ptrdiff_t>(was);
  };
  for (auto id = stale.rbegin(); id != stale.rend(); ++id) {
    Mark* mark = markOfPiece(*id);
    SettledText& settled = *mark->text;
    if (settled.rows) {
      std::optional<ComponentList> rows = renderSettledRows(*mark, tail);
      if (!rows || !replaceRows(head_.components, head_.table, settled.table, settled.rowsAt, *rows)) {
        return finish(false);
      }
      Splice splice{*id, 0, 0, 0, {}, std::nullopt, settled.rowsAt, std::move(*rows), settled.table};
      head_.splices.push_back(std::move(splice));
    } else if (settled.views) {
      std::optional<SettledBlocks> rendered = renderSettledBlocks(*mark, tail);
      // An empty text before or after the components would add or drop a
      // text component.
      if (!rendered || rendered->leading.empty() != (settled.end == settled.start) ||
          rendered->trailing.empty() != (settled.trailing == 0)) {
        return finish(false);
      }
      const std::size_t leadingLength = rendered->leading.length(), trailingLength = rendered->trailing.length();
      Splice leading{*id, settled.serial, settled.start, settled.end, std::move(rendered->leading)};
      Splice trailing{*id, settled.serial + 1, 0, settled.trailing, std::move(rendered->trailing)};
      Splice components{*id, 0, 0, 0, {}, std::move(rendered->components), settled.componentsAt};
      if (leadingLength > 0 && !spliceText(leading)) return finish(false);
      if (trailingLength > 0 && !spliceText(trailing)) return finish(false);
      if (settled.componentsAt + settled.componentCount > head_.components.size()) return finish(false);
      std::vector<std::pair<std::size_t, ViewComponent>> changes;
      for (std::size_t i = 0; i < settled.componentCount; ++i) {
        changes.emplace_back(settled.componentsAt + i, (*components.components)[i]);
      }
      head_.components.replace(std::move(changes));
      shiftAfter(*id, settled.serial, difference(settled.start + leadingLength, settled.end));
      shiftAfter(*id, settled.serial + 1, difference(trailingLength, settled.trailing));
      settled.end = settled.start + leadingLength;
      settled.trailing = trailingLength;
      if (leadingLength > 0) head_.splices.push_back(std::move(leading));
      if (trailingLength > 0) head_.splices.push_back(std::move(trailing));
      head_.splices.push_back(std::move(components));
    } else if (std::optional<Splice> patch = linkPatch(*id, settled, tail, targets)) {
      // Only the targets of its links change: they are replaced in place.
      if (!patch->links.empty()) {
        if (!spliceText(*patch)) return finish(false);
        recordPatch(std::move(*patch));
      }
    } else {
      std::optional<ui::AttributedString> rendered = definedText(settled, tail, targets);
      if (!rendered) rendered = renderSettledText(*mark, tail);
      if (!rendered) return finish(false);
      Splice splice{*id, settled.serial, settled.start, settled.end, std::move(*rendered)};
      if (!spliceText(splice)) return finish(false);
      // The texts after it in the same open text move with it.
      const std::size_t length = splice.text.length();
      shiftAfter(*id, settled.serial, difference(length, settled.end - settled.start));
      settled.end = settled.start + length;
      head_.splices.push_back(std::move(splice));
    }
    // The definitions it now resolves, kept in place where they stand (a
    // definition streaming in changes the destination of one label at a
    // time).
    settled.ifDefined.clear();
    for (const std::string& key : settled.keys) {
      const auto* definition = definitionOf(key, tail);
      const auto resolved = settled.resolved.find(key);
      if (!definition) {
        if (resolved != settled.resolved.end()) settled.resolved.erase(resolved);
      } else if (resolved == settled.resolved.end()) {
        settled.resolved.emplace(key, *definition);
      } else if (resolved->second != *definition) {
        resolved->second = *definition;
      }
    }
  }
  return finish(true);
}

void IncrementalRenderer::recordPatch(Splice patch) {
  // The splices after the last one a mark has seen, from the end on, as
  // long as they only retarget links (which moves no text): a patch of the
  // same links of the same piece among them is superseded by this one.
  const std::size_t seen = head_.marks.empty() ? 0 : head_.marks.back().spliceLogSize;
  for (std::size_t i = head_.splices.size(); i > seen && head_.splices[i - 1].patch; --i) {
    Splice& earlier = head_.splices[i - 1];
    if (earlier.pieceId != patch.pieceId || earlier.serial != patch.serial || earlier.start != patch.start ||
        earlier.end != patch.end || earlier.links.size() != patch.links.size()) {
      continue;
    }
    const bool sameLinks = std::equal(earlier.links.begin(), earlier.links.end(), patch.links.begin(),
                                      [](const auto& a, const auto& b) { return a.first == b.first; });
    if (!sameLinks) continue;
    earlier.links = std::move(patch.links);
    return;
  }
  head_.splices.push_back(std::move(patch));
}

bool IncrementalRenderer::replaceRows(ComponentList& components, std::optional<OpenTable>& open, std::size_t table,
                                      std::size_t at, const ComponentList& rows) const {
  auto replaced = [&](ComponentList& list) {
    if (at + rows.size() > list.size()) return false;
    std::vector<std::pair<std::size_t, ViewComponent>> changes;
    changes.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) changes.emplace_back(at + i, rows[i]);
    list.replace(std::move(changes));
    return true;
  };
  if (open && open->serial == table) return replaced(open->rows);
  const auto closed = head_.tableAt.find(table);
  if (closed == head_.tableAt.end() || closed->second >= components.size()) return false;
  const auto* component = std::get_if<component::Table>(&components[closed->second].content);
  if (!component) return false;
  ComponentList all = component->rows.list();
  if (!replaced(all)) return false;
  // (Made before the list is edited, which may free what `component`
  // points into.)
  ViewComponent next{component::Table{component->headers, std::move(all)}, components[closed->second].indent};
  std::vector<std::pair<std::size_t, ViewComponent>> changes;
  changes.emplace_back(closed->second, std::move(next));
  components.replace(std::move(changes));
  return true;
}

bool IncrementalRenderer::applySplice(std::optional<ViewHierarchy>& blocks, ComponentList& components,
                                      std::optional<OpenTable>& table, std::size_t openSerial,
                                      const Splice& splice) const {
  if (splice.rows) return replaceRows(components, table, splice.table, splice.componentsAt, *splice.rows);
  if (splice.components) {
    const std::size_t n = splice.components->size();
    if (splice.componentsAt + n > components.size()) return false;
    std::vector<std::pair<std::size_t, ViewComponent>> changes;
    changes.reserve(n);
    for (std::size_t i = 0; i < n; ++i) changes.emplace_back(splice.componentsAt + i, (*splice.components)[i]);
    components.replace(std::move(changes));
    return true;
  }
  const ui::TextRange range{splice.start, splice.end - splice.start};
  if (splice.serial == openSerial) {
    ui::AttributedString* open = blocks ? blocks->mutableTrailingText() : nullptr;
    if (!open || open->length() < splice.end) return false;
    if (splice.patch) {
      retarget(*open, splice.start, splice.links);
    } else {
      open->replaceCharacters(range, splice.text);
    }
    blocks->shareTexts();
    return true;
  }
  if (splice.serial > openSerial || splice.serial >= head_.closedAt.size()) return false;
  const std::size_t at = head_.closedAt[splice.serial];
  if (at >= components.size()) return false;
  const auto* closed = std::get_if<component::Text>(&components[at].content);
  if (!closed || closed->text().length() < splice.start) return false;
  // A closed text is a text component: filled in with the defaults, its
  // last line feeds dropped (which may have been the piece's, when it was
  // the last of it). The piece's text goes in as it would have then.
  ui::AttributedString text = closed->text();
  if (splice.patch) {
    retarget(text, splice.start, splice.links);
  } else {
    ui::AttributedString piece = splice.text;
    ViewComponent::fillTextDefaults(piece, {0, piece.length()});
    text.replaceCharacters({splice.start, std::min(splice.end, text.length()) - splice.start}, piece);
  }
  // (Links that only change targets need nothing filled in.)
  ViewComponent replaced = splice.patch ? ViewComponent{component::Text{std::move(text)}, 0}
                                        : ViewComponent::filledTextComponent(std::move(text));
  replaced.indent = components[at].indent;
  std::vector<std::pair<std::size_t, ViewComponent>> changes;
  changes.emplace_back(at, std::move(replaced));
  components.replace(std::move(changes));
  return true;
}

bool IncrementalRenderer::replaySplices(std::optional<ViewHierarchy>& blocks, ComponentList& components,
                                        std::optional<OpenTable>& table, std::size_t openSerial,
                                        std::uint64_t beforePiece, std::size_t from) const {
  for (std::size_t i = from; i < head_.splices.size(); ++i) {
    const Splice& splice = head_.splices[i];
    if (splice.pieceId < beforePiece && !applySplice(blocks, components, table, openSerial, splice)) return false;
  }
  return true;
}

bool IncrementalRenderer::advance(std::string_view text, int rollBacks) {
  // What the text after the head may define, found once for every cut.
  const auto later = ReferenceLabels::definedAnywhere(text, head_.text.size());
  // Cuts inside a fence, as the raw text shows it, are not worth trying.
  bool fenceOpen = false, fenceClosed = false;  // the line before closed a fence
  std::size_t fenceIndent = 0;
  for (std::size_t lineStart = head_.text.size(); lineStart < text.size();) {
    // A cut after a blank line, before a bullet item or a table's row, or
    // after a line that may close a block (see settle).
    if (!fenceOpen && lineStart > head_.text.size() && lineStart > head_.triedUpTo && lineStart > head_.waitFor &&
        lineStart >= 2 && text[lineStart - 1] == '\n' &&
        ((text[lineStart - 2] == '\n' && mayFollowCut(text[lineStart])) || opensBulletItem(text, lineStart) ||
         continuesTable(text, lineStart) ||
         ((fenceClosed || mayEndBlock(text, lineStart)) && mayFollowCut(text[lineStart])) ||
         (lineStart > head_.paragraphCutsFrom && continuesProse(text, lineStart)) ||
         followsDefinitionLine(text, lineStart))) {
      auto after = std::lower_bound(later.begin(), later.end(), lineStart,
                                    [](const auto& definition, std::size_t at) { return definition.first < at; });
      ReferenceLabels stale;
      switch (settle(text, lineStart, {after, later.end()}, stale)) {
        case Settled::yes: break;
        case Settled::no: head_.triedUpTo = lineStart; break;
        case Settled::headIsStale:
          // A piece defines a label the head was rendered without: it
          // settles again from its first piece that uses the label, now
          // seeing the piece that defines it (which then settles with
          // that first piece).
          if (rollBacks == 0 || !rollBack(stale)) return false;
          return advance(text, rollBacks - 1);
      }
    }
    const std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) break;
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    const std::size_t indent = std::min(line.find_first_not_of(" \t"), line.size());
    fenceClosed = false;
    if (line.substr(indent).starts_with("```")) {
      fenceOpen = !fenceOpen;
      fenceClosed = !fenceOpen;
      fenceIndent = indent;
    } else if (fenceOpen && indent < fenceIndent) {
      fenceOpen = false;
    }
    lineStart = lineEnd + 1;
  }
  return true;
}

std::optional<std::string> IncrementalRenderer::restOfText(std::string_view text, std::size_t cut,
                                                          const MarkdownPreprocessor::Carry& carry) const {
  // Only a last line still being written (and blank lines after it): a
  // later cut of the text would settle again and leave the rest rendered
  // for nothing. The rows of a table are left to the tail.
  const std::string_view after = text.substr(cut);
  const std::size_t lineEnd = after.find('\n');
  if (head_.table || after.empty() || continuesTable(text, cut) ||
      (lineEnd != std::string_view::npos && after.find_first_not_of('\n', lineEnd) != std::string_view::npos)) {
    return std::nullopt;
  }
  MarkdownPreprocessor::Piece rest =
      MarkdownPreprocessor::preprocessPiece(after, *MarkdownOptions::shared().regexOptions, services_.gate, carry, false);
  if (!rest.consistent) return std::nullopt;
  // As render() makes the tail of it (the head then has text).
  trimEnd(rest.text);
  if (rest.text.ends_with("\n-")) rest.text.pop_back();
  // A tail that render() takes from before the head's last piece, or that
  // may define a label, is rendered there.
  const std::size_t start = rest.text.find_first_not_of('\n');
  if (start == std::string::npos || rest.text == "-" || rest.text[start] == ' ' || rest.text[start] == '\t' ||
      !ReferenceLabels::defined(rest.text).empty()) {
    return std::nullopt;
  }
  return std::move(rest.text);
}

bool IncrementalRenderer::settleInParagraph(std::string_view text, std::size_t cut,
                                            const MarkdownPreprocessor::Carry& carry, std::string prepared,
                                            const ReferenceLabels& used) {
  if (prepared.size() < 2) return false;
  // The piece and the rest of the text are parsed and rendered together,
  // once: the piece's blocks end in the part of the paragraph on its lines,
  // and the rest's begin with the paragraph's part on the lines after, which
  // this version's render takes as they are.
  MarkdownPreprocessor::Piece rest = MarkdownPreprocessor::preprocessPiece(
      text.substr(cut), *MarkdownOptions::shared().regexOptions, services_.gate, carry, false);
  if (!rest.consistent) return false;
  std::string restPrepared = std::move(rest.text);
  trimEnd(restPrepared);
  if (restPrepared.ends_with("\n-")) restPrepared.pop_back();
  ReferenceLabels all = used;
  if (!head_.definingPieces.empty()) all.add(ReferenceLabels::used(restPrepared));
  const std::string_view before = lead();
  const int splitLine = static_cast<int>(std::count(before.begin(), before.end(), '\n') +
                                         std::count(prepared.begin(), prepared.end(), '\n')) +
                        1;
  std::string source = std::move(prepared);
  source.append(restPrepared);
  const bool cutLine = mayCutLine(text, cut, restPrepared);
  std::optional<PieceBlocks> rendered = renderPiece(std::move(source), all, nullptr, splitLine, false, cutLine);
  if (!rendered) return false;

  pushMark(used);
  head_.usedElsewhere.add(used);
  if (!head_.inParagraph) head_.paragraphStart = head_.marks.size() - 1;
  head_.inParagraph = true;
  head_.hasText = true;
  std::size_t openAtFirstView = 0;
  bool joinedView = false;
  for (ViewHierarchy& block : rendered->blocks) {
    if (!joinedView && !block.isTextLeaf()) {
      joinedView = true;
      openAtFirstView = openLength(head_.blocks);
    }
    head_.blocks = head_.blocks ? ViewHierarchy::joined(std::move(*head_.blocks), std::move(block)) : std::move(block);
  }
  const std::size_t componentsBefore = head_.components.size();
  if (head_.blocks) {
    head_.components.appendShared(head_.blocks->takeComponents());
    head_.blocks->shareTexts();
  }
  noteJoined(joinedView, openAtFirstView, componentsBefore);
  head_.text.append(text.substr(head_.text.size(), cut - head_.text.size()));
  head_.carry = carry;
  head_.endsWithList = false;
  head_.listContent = 0;
  head_.endsWithHeading = false;
  head_.midLine.clear();
  head_.itemFill.reset();
  head_.triedUpTo = cut;
  head_.used.add(used);
  // The rest's line settles up to its last words from the same parse.
  if (rendered->lineHead) settleInLine(restPrepared, *rendered);
  tail_ = RenderedTail{text.size(), head_.text.size(), head_.marks.size(), std::move(restPrepared),
                       std::move(rendered->after)};
  return true;
}

bool IncrementalRenderer::mayCutLine(std::string_view text, std::size_t lineStart, const std::string& prepared,
                                     bool severalLines) const {
  const std::size_t lastLine = prepared.rfind('\n') == std::string::npos ? 0 : prepared.rfind('\n') + 1;
  // A list, not indented, after a head that ends between blocks (or the
  // rest after a piece that settles, which ends so).
  const bool itemLine = opensListItem(text, lineStart) &&
                        (lineStart != head_.text.size() || (head_.midLine.empty() && !head_.inParagraph));
  return !head_.table && prepared.size() > kLongLine && lineStart != head_.noMidLineAt &&
         lineStart >= head_.paragraphCutsFrom &&
         ((lineStart == head_.text.size() && !head_.midLine.empty()) || beginsAsProse(text, lineStart) || itemLine) &&
         (severalLines || lastLine == 0) && prepared.find('|', lastLine) == std::string::npos &&
         prepared.find("]:") == std::string::npos;
}

bool IncrementalRenderer::settleInLine(std::string& prepared, PieceBlocks& rendered) {
  std::optional<ViewHierarchy> lineHead = std::exchange(rendered.lineHead, std::nullopt);
  if (rendered.lineRest == 0 || rendered.lineRest >= prepared.size()) return false;
  const std::size_t cut = prepared.size() - rendered.lineRest;
  if (prepared[cut - 1] != ' ') return false;
  const std::string_view piece(prepared.data(), cut);
  const ReferenceLabels used =
      piece.find('[') == std::string_view::npos ? ReferenceLabels() : ReferenceLabels::used(piece);
  head_.usedElsewhere.add(used);
  if (!head_.midLine.empty() && head_.midLineStart + 1 == head_.marks.size()) {
    // The pieces inside the line share one mark, that of the head before
    // the first of them: going back takes them all back, and a long line
    // keeps no copy of its start for each of its pieces.
    head_.marks.back().used.add(used);
  } else {
    pushMark(used);
    if (!head_.inParagraph) head_.paragraphStart = head_.marks.size() - 1;
    if (head_.midLine.empty()) head_.midLineStart = head_.marks.size() - 1;
  }
  head_.inParagraph = true;
  head_.hasText = true;
  head_.blocks = head_.blocks ? ViewHierarchy::joined(std::move(*head_.blocks), std::move(*lineHead)) : std::move(*lineHead);
  if (head_.midLine.empty()) head_.itemFill = std::move(rendered.itemFill);
  // Inside an item's line the head's texts are not shared: the head goes
  // back to before the list once the next line comes, and the store its
  // open text is shared in is then still filled up to it.
  if (!head_.itemFill) {
    head_.components.appendShared(head_.blocks->takeComponents());
    head_.blocks->shareTexts();
  }
  head_.midLine.append(piece);
  head_.endsWithList = false;
  head_.listContent = 0;
  head_.endsWithHeading = false;
  head_.used.add(used);
  prepared.erase(0, cut);
  return true;
}

IncrementalRenderer::Settled IncrementalRenderer::settle(std::string_view text, std::size_t cut,
                                                         std::span<const std::pair<std::size_t, ReferenceLabels>> later,
                                                         ReferenceLabels& stale) {
  if (head_.itemFill) return Settled::no;  // render() takes the head back first
  const std::size_t from = head_.text.size();
  const std::string_view chunk = text.substr(from, cut - from);
  if (head_.definitionRun != SIZE_MAX && mayHoldDelimiterRow(chunk)) return Settled::no;  // render() takes the head back
  MarkdownPreprocessor::Piece piece = MarkdownPreprocessor::preprocessPiece(
      chunk, *MarkdownOptions::shared().regexOptions, services_.gate, head_.carry, true);
  if (!piece.settles || !piece.consistent) return Settled::no;
  std::string prepared = std::move(piece.text);
  if (!head_.hasText) trimStart(prepared);
  // After a head that ends inside this line, the piece goes on from there
  // (render() takes the head back when the line's start is rewritten
  // otherwise).
  if (!head_.midLine.empty()) {
    if (prepared.size() <= head_.midLine.size() || !prepared.starts_with(head_.midLine)) return Settled::no;
    prepared.erase(0, head_.midLine.size());
  }
  // A piece ends in a blank line or at least in a line feed (what it may
  // end in without a blank line is checked once it is parsed).
  const bool beforeItem = opensBulletItem(text, cut);
  const bool beforeRow = continuesTable(text, cut);
  const bool blankLine = prepared.ends_with("\n\n");
  if (!prepared.empty() && !blankLine && !prepared.ends_with('\n')) return Settled::no;

  // A label the piece uses, not defined by the head, may still be defined
  // by the text after it: no cut before that definition settles.
  // A settled text (see SettledText) is rendered again once it comes; any
  // other piece waits for it.
  const ReferenceLabels used = ReferenceLabels::used(prepared);
  std::optional<std::size_t> definedLater;
  if (const ReferenceLabels open = used.without(head_.defined); !open.empty()) {
    for (const auto& [at, labels] : later) {
      if (open.intersects(labels)) definedLater = at;
    }
  }
  auto waitForDefinition = [&] {
    head_.waitFor = *definedLater;
    return Settled::no;
  };
  // A piece that defines a label the head used: the settled texts that use
  // it are rendered again once it settles; any other piece that does takes
  // the head back.
  ReferenceLabels defined = ReferenceLabels::defined(prepared);
  std::optional<ReferenceLabels> refreshAfter;
  if (ReferenceLabels fresh = defined.without(head_.defined); head_.used.intersects(fresh)) {
    if (fresh.matchesEvery() || head_.usedElsewhere.intersects(fresh)) {
      stale = std::move(fresh);
      return Settled::headIsStale;
    }
    refreshAfter = std::move(fresh);
  }
  // After a line that defines a label, before a line beginning with "[":
  // the definition is whole when no block of the piece (a paragraph the
  // line goes on with) holds its last line (checked once it is parsed).
  const bool afterDefinition = !blankLine && !prepared.empty() && !defined.empty() &&
                               cut > head_.definitionCutsFrom && followsDefinitionLine(text, cut) &&
                               !ReferenceLabels::defined(prepared.substr(prepared.rfind('\n', prepared.size() - 2) + 1)).empty();
  // Before a line of prose that goes on with a paragraph: no other cut
  // settles there (see continuesProse).
  if (!afterDefinition && !blankLine && !prepared.empty() && continuesProse(text, cut)) {
    // (A label defined later keeps the paragraph whole: the cut after it,
    // between blocks, may still settle it as a settled text.)
    if (!defined.empty() || head_.table || cut <= head_.paragraphCutsFrom || definedLater) return Settled::no;
    return settleInParagraph(text, cut, piece.carry, std::move(prepared), used) ? Settled::yes : Settled::no;
  }

  const std::string_view before = lead();
  std::string parsed = std::string(before).append(prepared);
  // The rest of the text, when this version's tail is parsed and rendered
  // with the piece, on the lines from `splitLine` on: after kPieceCloser
  // unless a blank line ends the piece and the rest cannot go on with a
  // list (see restOfText).
  std::optional<std::string> rest =
      defined.empty() && !prepared.empty() ? restOfText(text, cut, piece.carry) : std::nullopt;
  const bool closed = rest && (!blankLine || mayStartListItem(text[cut]));
  const int splitLine = static_cast<int>(std::count(parsed.begin(), parsed.end(), '\n')) + 1;
  markup::Markup document = markup::parseDocument(
      rest ? std::string(parsed).append(closed ? kPieceCloser : std::string_view()).append(*rest) : parsed);
  std::size_t count = document.childCount();
  if (rest) {
    // The piece's blocks are those that begin before the rest or its
    // closer, which must begin a block of its own on its first line: no
    // block of the piece may take in what follows it (a fence or raw HTML
    // block still open, a list an item). (The parser may end an HTML block
    // before the line that closes it, so the block after the piece's is what
    // tells.)
    count = 0;
    bool apart = false;
    for (const markup::Markup& child : document.children()) {
      const std::optional<markup::SourceRange> range = child.range();
      if (range && range->lowerBound.line < splitLine && range->upperBound.line < splitLine) {
        ++count;
        continue;
      }
      apart = range && range->lowerBound.line == splitLine && (!closed || isPieceCloser(child, splitLine));
      break;
    }
    if (!apart) rest.reset();
    if (!rest) {
      document = markup::parseDocument(parsed);
      count = document.childCount();
    }
  }
  bool endsWithList = head_.endsWithList, endsWithHeading = head_.endsWithHeading, opensTable = false;
  std::size_t listContent = head_.listContent;
  if (count > 0) {
    const markup::Markup last = document.child(count - 1);
    if (!rest && (last.kind() == markup::NodeKind::CodeBlock || last.kind() == markup::NodeKind::HTMLBlock)) {
      // A fence or raw HTML block still open would take in the next line.
      const markup::Markup probe = markup::parseDocument(parsed + "x\n");
      if (probe.childCount() != count + 1 || probe.child(count).kind() != markup::NodeKind::Paragraph) {
        return Settled::no;
      }
    }
    endsWithList = last.isList();
    listContent = endsWithList ? lastItemContentColumn(last, parsed) : 0;
    endsWithHeading = last.kind() == markup::NodeKind::Heading;
    opensTable = beforeRow && !blankLine && last.kind() == markup::NodeKind::Table;
  }
  if (!prepared.empty() && !blankLine) {
    // Without a blank line, the piece ends in a list that a bullet item
    // follows, in a table that a row continues, or in a heading, thematic
    // break or code block (a fence closed, as the probe showed) on its last
    // line, which the line after it cannot continue.
    bool ends = count == 0 ? (beforeItem && endsWithList) || afterDefinition : opensTable || (endsWithList && beforeItem);
    if (count > 0 && !ends && afterDefinition) {
      const std::optional<markup::SourceRange> range = document.child(count - 1).range();
      ends = range && range->upperBound.line < static_cast<int>(std::count(parsed.begin(), parsed.end(), '\n'));
    }
    if (count > 0 && !ends && !endsWithList) {
      const markup::Markup last = document.child(count - 1);
      const markup::NodeKind kind = last.kind();
      const std::optional<markup::SourceRange> range = last.range();
      ends = (kind == markup::NodeKind::Heading || kind == markup::NodeKind::ThematicBreak ||
              kind == markup::NodeKind::CodeBlock) &&
             range && range->upperBound.line == static_cast<int>(std::count(parsed.begin(), parsed.end(), '\n'));
    }
    if (!ends) return Settled::no;
  }
  if (endsWithList && mayStartListItem(text[cut]) && !beforeItem) return Settled::no;
  // The rest is kept for the tail only where render() takes it as it is
  // rendered here: not when it begins with an indented line (see render), and
  // not with a heading after a heading (whose spacing follows the block
  // before it).
  bool keepRest = rest.has_value();
  if (rest) {
    const std::size_t next = closed ? count + 1 : count;  // the rest's first block
    keepRest = text[cut] != ' ' && !(endsWithHeading && next < document.childCount() &&
                                     document.child(next).kind() == markup::NodeKind::Heading);
  }
  // An item indented as far as the content of the list's last item is in
  // that item.
  if (endsWithList && beforeItem && markerIndent(text, cut) > 0 && markerIndent(text, cut) >= listContent) {
    return Settled::no;
  }
  // The lead of a table left open: its header and delimiter lines.
  std::string tableLead;
  if (opensTable && !(count == 1 && head_.table)) {
    const std::optional<markup::SourceRange> range = document.child(count - 1).range();
    if (!range || range->lowerBound.line < 1) return Settled::no;
    std::size_t at = 0;
    for (int line = 1; line < range->lowerBound.line && at != std::string::npos; ++line) {
      at = parsed.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    const std::size_t headerEnd = at == std::string::npos ? at : parsed.find('\n', at);
    const std::size_t delimiterEnd = headerEnd == std::string::npos ? headerEnd : parsed.find('\n', headerEnd + 1);
    if (delimiterEnd == std::string::npos) return Settled::no;
    // Rows parse after any header of as many cells alike, and render
    // without it (see Renderer::visitTableRow): the lead is one of short
    // cells, for every piece of rows to parse fewer bytes.
    const std::size_t columns = document.child(count - 1).columnAlignments().size();
    if (columns == 0) {
      tableLead = parsed.substr(at, delimiterEnd + 1 - at);
    } else {
      for (std::size_t column = 0; column < columns; ++column) tableLead += "|a";
      tableLead += "|\n";
      for (std::size_t column = 0; column < columns; ++column) tableLead += "|-";
      tableLead += "|\n";
    }
  }

  std::optional<DefiningPiece> definingPiece;
  std::optional<ReferenceLabels> defines;
  if (!defined.empty()) {
    // As parsed after the lead: after a table's rows, a line that reads as
    // a definition is a row. (A piece of plain definitions alone that
    // begins a block is read without a parse.)
    std::optional<Definitions> plain = beginsBlock() ? plainDefinitions(prepared) : std::nullopt;
    if (const Definitions definitions = plain ? std::move(*plain) : definitionsOf(parsed); !definitions.empty()) {
      defines.emplace();
      for (const auto& entry : definitions) defines->addKey(entry.first);
      definingPiece = DefiningPiece{definitionBlocks(parsed, definitions), *defines, definitions};
    }
  }
  const bool hasText = !prepared.empty();
  // What a settled text keeps of the piece (see SettledText).
  const bool mayBeText = !head_.table && !head_.itemFill && !definingPiece && !opensTable && !used.matchesEvery();
  std::string pieceText = mayBeText || (head_.table && !definingPiece) ? prepared : std::string();
  std::optional<PieceBlocks> rendered;
  if (rest) {
    ReferenceLabels all = used;
    if (!head_.definingPieces.empty()) all.add(ReferenceLabels::used(*rest));
    const bool cutLine = keepRest && mayCutLine(text, cut, *rest);
    rendered = renderPiece(std::string(prepared).append(closed ? kPieceCloser : std::string_view()).append(*rest), all,
                           &document, splitLine, true, cutLine);
  } else {
    rendered = renderPiece(std::move(prepared), used, &document);
  }
  if (!rendered) return Settled::no;
  std::vector<ViewHierarchy>& blocks = rendered->blocks;
  auto tableOf = [](const ViewHierarchy& block) -> const component::Table* {
    const ComponentList* leaf = block.viewLeaf();
    return leaf && leaf->size() == 1 ? std::get_if<component::Table>(&leaf->front().content) : nullptr;
  };
  if (head_.table && (blocks.empty() || !tableOf(blocks.front()))) return Settled::no;
  const component::Table* lastTable = nullptr;
  if (opensTable) {
    lastTable = blocks.empty() ? nullptr : tableOf(blocks.back());
    if (!lastTable) return Settled::no;
  }

  // What a settled text holds of the piece: its texts up to its first
  // other block, when no definition changes how the blocks from that one on
  // render: code, raw HTML and thematic breaks, or text that holds no
  // bracket.
  std::size_t leading = 0, textLength = 0;
  if (mayBeText) {
    while (leading < blocks.size() && blocks[leading].isTextLeaf()) textLength += blocks[leading++].textLeaf()->length();
    const std::size_t skip = lead() == kHeadingBefore ? 1 : 0;
    bool literal = true;
    for (std::size_t i = leading; i < blocks.size() && literal; ++i) {
      const markup::NodeKind kind =
          i + skip < document.childCount() ? document.child(i + skip).kind() : markup::NodeKind::Document;
      literal = kind == markup::NodeKind::CodeBlock || kind == markup::NodeKind::HTMLBlock ||
                kind == markup::NodeKind::ThematicBreak;
    }
    if (leading < blocks.size() && !literal) {
      const std::size_t child = leading + skip;
      const std::optional<markup::SourceRange> range =
          child < document.childCount() ? document.child(child).range() : std::nullopt;
      std::size_t at = std::string::npos;
      if (range && range->lowerBound.line >= 1) {
        at = 0;
        for (int line = 1; line < range->lowerBound.line && at != std::string::npos; ++line) {
          at = parsed.find('\n', at);
          if (at != std::string::npos) ++at;
        }
      }
      if (at == std::string::npos || parsed.find('[', at) != std::string::npos) textLength = 0;
    }
  }
  const bool textOnly = textLength > 0;
  // Any other piece that may be a settled text and joins a view (a quote,
  // a table, a list holding blocks) is rendered again whole.
  // A piece of rows that goes on with the open table is rendered again as
  // those rows.
  const bool mayBeRows = head_.table && !head_.itemFill && !definingPiece && !used.matchesEvery() && !used.empty() &&
                         blocks.size() == 1 && tableOf(blocks.front()) &&
                         !tableOf(blocks.front())->rows.empty() &&
                         std::holds_alternative<component::TableRow>(tableOf(blocks.front())->rows[0].content);
  const bool mayBeViews = mayBeText && !textOnly && !used.empty() &&
                          std::any_of(blocks.begin(), blocks.end(), [](const ViewHierarchy& b) { return !b.isTextLeaf(); });
  if (definedLater && !textOnly && !mayBeViews && !mayBeRows) return waitForDefinition();

  Mark& mark = pushMark(used);
  if (!afterDefinition) {
    head_.definitionRun = SIZE_MAX;
  } else if (head_.definitionRun == SIZE_MAX) {
    head_.definitionRun = head_.marks.size() - 1;
  }
  head_.inParagraph = false;
  head_.hasText = head_.hasText || hasText;
  if (defines) head_.defined.add(*defines);
  const std::size_t openBefore = openLength(head_.blocks), serialBefore = head_.openSerial;
  std::size_t openAtFirstView = 0;
  bool joinedView = false;
  // Such a piece's blocks joined on their own, to find them in the head.
  std::optional<SettledBlocks> apart = mayBeViews ? joinedApart(blocks) : std::nullopt;
  // Such a piece's rows: the table's, and where they go among its rows (a
  // table without rows yet holds a text in their place).
  std::optional<std::pair<std::size_t, std::size_t>> rowsAt;
  std::size_t rowCount = 0;
  if (mayBeRows) {
    const ComponentList& rows = head_.table->rows;
    const bool hasRows = !rows.empty() && std::holds_alternative<component::TableRow>(rows.front().content);
    rowsAt.emplace(head_.table->serial, hasRows ? rows.size() : 0);
    rowCount = tableOf(blocks.front())->rows.size();
  }
  std::optional<OpenTable> table;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // The first block after an open table is that table going on; the last
    // one, when it is a table still open, is kept apart.
    const bool continued = i == 0 && head_.table;
    if (opensTable && i + 1 == blocks.size()) {
      if (continued) {
        table = std::move(head_.table);
        appendRows(table->rows, lastTable->rows.list(), true);
      } else {
        table = OpenTable{std::move(tableLead), lastTable->headers.list(), lastTable->rows.list(), head_.nextTableSerial++};
      }
      break;
    }
    ViewHierarchy block = continued ? tableBlock(blocks[i]) : std::move(blocks[i]);
    if (!joinedView && !block.isTextLeaf()) {
      joinedView = true;
      openAtFirstView = openLength(head_.blocks);
    }
    head_.blocks = head_.blocks ? ViewHierarchy::joined(std::move(*head_.blocks), std::move(block)) : std::move(block);
  }
  head_.table = std::move(table);
  const std::size_t componentsBefore = head_.components.size();
  if (head_.blocks) {
    head_.components.appendShared(head_.blocks->takeComponents());
    head_.blocks->shareTexts();
  }
  noteJoined(joinedView, openAtFirstView, componentsBefore);
  // A table that closed: where its component lies.
  const bool tableClosed = mark.table && (!head_.table || head_.table->serial != mark.table->serial);
  if (tableClosed) {
    for (std::size_t i = componentsBefore; i < head_.components.size(); ++i) {
      if (std::holds_alternative<component::Table>(head_.components[i].content)) {
        head_.tableAt[mark.table->serial] = i;
        break;
      }
    }
  }
  if (rowsAt && (head_.table ? head_.table->serial == rowsAt->first : head_.tableAt.contains(rowsAt->first))) {
    SettledText settled{std::move(pieceText), 0, 0, 0, SIZE_MAX, used.keys(), {}};
    settled.rows = true;
    settled.table = rowsAt->first;
    settled.rowsAt = rowsAt->second;
    settled.rowCount = rowCount;
    for (const std::string& key : settled.keys) {
      if (const auto* definition = definitionOf(key, nullptr)) settled.resolved.emplace(key, *definition);
      head_.users[key].push_back(mark.pieceId);
    }
    mark.text = std::move(settled);
  } else if (textOnly && (joinedView ? openAtFirstView == openBefore + textLength
                              : openLength(head_.blocks) == openBefore + textLength)) {
    SettledText settled{std::move(pieceText), serialBefore, openBefore, openBefore + textLength,
                        leading < blocks.size() ? leading : SIZE_MAX, used.keys(), {}};
    for (const std::string& key : settled.keys) {
      if (const auto* definition = definitionOf(key, nullptr)) settled.resolved.emplace(key, *definition);
      head_.users[key].push_back(mark.pieceId);
    }
    mark.text = std::move(settled);
    renderIfDefined(mark);
  } else if (apart && joinedView && apart->trailing.length() == openLength(head_.blocks) &&
             head_.components.size() >= componentsBefore + apart->components.size() + (apart->leading.empty() ? 0 : 1)) {
    // Its components are the last ones, after the component its leading
    // text closed the open text into (there even when that was empty).
    const std::size_t leadingLength = apart->leading.length();
    SettledText settled{std::move(pieceText), serialBefore, openBefore, openBefore + leadingLength, SIZE_MAX,
                        used.keys(), {}};
    settled.views = true;
    settled.componentCount = apart->components.size();
    settled.componentsAt = head_.components.size() - settled.componentCount;
    settled.trailing = apart->trailing.length();
    if (leadingLength > 0) head_.closedAt[serialBefore] = settled.componentsAt - 1;
    for (const std::string& key : settled.keys) {
      if (const auto* definition = definitionOf(key, nullptr)) settled.resolved.emplace(key, *definition);
      head_.users[key].push_back(mark.pieceId);
    }
    mark.text = std::move(settled);
  } else {
    head_.usedElsewhere.add(used);
  }
  head_.text.append(chunk);
  head_.carry = piece.carry;
  head_.endsWithList = endsWithList;
  head_.listContent = listContent;
  head_.endsWithHeading = endsWithHeading;
  head_.midLine.clear();
  head_.itemFill.reset();
  head_.triedUpTo = cut;
  head_.used.add(used);
  if (definingPiece) addDefiningPiece(std::move(*definingPiece));
  if (keepRest) {
    // The rest's line settles up to its last words from the same parse.
    if (rendered->lineHead) settleInLine(*rest, *rendered);
    tail_ = RenderedTail{text.size(), head_.text.size(), head_.marks.size(), std::move(*rest),
                         std::move(rendered->after)};
  }
  if (refreshAfter && !refreshUsers(refreshAfter->keys(), nullptr)) {
    stale = std::move(*refreshAfter);
    return Settled::headIsStale;
  }
  return Settled::yes;
}

}  // namespace zorb::markdown
