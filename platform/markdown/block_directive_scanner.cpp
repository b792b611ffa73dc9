/*
 * Splits text into lines and sorts them, in source order, into markdown chunks and directives.
 * Lines outside a fence are tried by parseOpener; those it refuses gather in an open chunk, which
 * is flushed before a directive is added. A directive's body is stripped of its common indent and
 * scanned by a recursive call, so the segments form a tree. Line and column offsets are handed
 * down with each call, which keeps positions relative to the outermost text. Line views borrow
 * from the text being scanned, while segments hold copies.
 */
#include "platform/markdown/block_directive_scanner.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace zorb::markup {

namespace {

// Returns a view into the caller's text. Carriage returns count as space, so a "}" line ending in
// CRLF still closes a body. The casts matter: isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Counts bytes, a tab as one, the same unit column offsets use. A blank line gives its full
// length.
std::size_t leadingSpaces(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
  return n;
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

struct Opener {
  std::string name;
  std::vector<DirectiveArgument> arguments;
  bool hasBody = false;
  int column = 1;  // 1-based column of '@'
};

// Accepts a line only as a whole: anything left after the name, arguments and brace makes it
// ordinary text. So "@see the docs" is refused, and so is "@Note { text }", since a body has to
// start on the next line.
std::optional<Opener> parseOpener(std::string_view line) {
  std::size_t i = leadingSpaces(line);
  // Four leading spaces mean indented code in markdown, so at most three are allowed.
  if (i > 3 || i >= line.size() || line[i] != '@') return std::nullopt;
  Opener opener;
  opener.column = static_cast<int>(i) + 1;
  ++i;
  std::size_t nameStart = i;
  if (i >= line.size() || !(std::isalpha(static_cast<unsigned char>(line[i])) || line[i] == '_')) return std::nullopt;
  while (i < line.size() && isNameChar(line[i])) ++i;
  opener.name = std::string(line.substr(nameStart, i - nameStart));
  while (i < line.size() && line[i] == ' ') ++i;
  if (i < line.size() && line[i] == '(') {
    std::size_t argsStart = ++i;
    bool quoted = false;
    // A ")" inside quotes does not end the list, as in (title: "a) b").
    while (i < line.size() && (quoted || line[i] != ')')) {
      if (line[i] == '"') quoted = !quoted;
      ++i;
    }
    if (i >= line.size()) return std::nullopt;  // unclosed argument list: not a directive
    opener.arguments = parseDirectiveArguments(line.substr(argsStart, i - argsStart));
    ++i;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  if (i < line.size() && line[i] == '{') {
    opener.hasBody = true;
    ++i;
  }
  if (!trim(line.substr(i)).empty()) return std::nullopt;
  return opener;
}

bool isFence(std::string_view line) {
  std::string_view t = line.substr(std::min(leadingSpaces(line), line.size()));
  return t.starts_with("```") || t.starts_with("~~~");
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // A final newline ends the last line and starts no new one: "a\nb\n" gives two lines, "a\n\n"
  // gives "a" and an empty one.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<DirectiveArgument> parseDirectiveArguments(std::string_view text) {
  std::vector<DirectiveArgument> arguments;
  std::vector<std::string_view> parts;
  bool quoted = false;
  std::size_t start = 0;
  // The extra pass at text.size() closes the last part, which has no comma after it.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '"') quoted = !quoted;
    if (i == text.size() || (text[i] == ',' && !quoted)) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  for (std::string_view part : parts) {
    part = trim(part);
    // Empty text and stray commas produce no argument.
    if (part.empty()) continue;
    DirectiveArgument argument;
    std::size_t colon = std::string_view::npos;
    bool inQuotes = false;
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (part[i] == '"') inQuotes = !inQuotes;
      // The first colon outside quotes ends the name, so `link: a:b` has the value `a:b`, while
      // `"a:b"` is all value and has an empty name.
      if (part[i] == ':' && !inQuotes) {
        colon = i;
        break;
      }
    }
    std::string_view value = part;
    if (colon != std::string_view::npos) {
      argument.name = std::string(trim(part.substr(0, colon)));
      value = trim(part.substr(colon + 1));
    }
    // The length check protects a lone quote, which is both the first and the last character.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    argument.value = std::string(value);
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::vector<Segment> scanBlockDirectives(std::string_view text, int firstLine, int columnOffset) {
  std::vector<std::string_view> lines = splitLines(text);
  std::vector<Segment> segments;
  Segment chunk;
  bool chunkOpen = false;
  auto flush = [&] {
    if (chunkOpen) segments.push_back(std::move(chunk));
    // A moved-from chunk has unspecified content, so it is replaced before reuse.
    chunk = Segment{};
    chunkOpen = false;
  };
  bool inFence = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    int lineNumber = firstLine + static_cast<int>(i);
    std::optional<Opener> opener;
    if (isFence(line)) {
      inFence = !inFence;
    } else if (!inFence) {
      opener = parseOpener(line);
    }
    if (!opener) {
      if (!chunkOpen) {
        chunk.firstLine = lineNumber;
        chunk.columnOffset = columnOffset;
        chunkOpen = true;
      }
      chunk.text.append(line);
      // Blank and fence lines are kept too, so a chunk's lines stay in step with the source lines
      // counted from `firstLine`.
      chunk.text.push_back('\n');
      continue;
    }
    flush();
    auto directive = std::make_shared<ScannedDirective>();
    directive->name = opener->name;
    directive->arguments = opener->arguments;
    directive->range.lowerBound = {lineNumber, opener->column + columnOffset};
    // The bound is one past the last byte: an unindented "@Note" runs from column 1 to 6.
    directive->range.upperBound = {lineNumber, static_cast<int>(line.size()) + 1 + columnOffset};
    if (opener->hasBody) {
      // Find the closing brace, counting nested directives with bodies.
      std::size_t end = i + 1;
      int depth = 1;
      // Fenced lines are passed over, so a "}" in a code sample does not close the body.
      bool bodyFence = false;
      for (; end < lines.size(); ++end) {
        if (isFence(lines[end])) {
          bodyFence = !bodyFence;
          continue;
        }
        if (bodyFence) continue;
        if (trim(lines[end]) == "}") {
          if (--depth == 0) break;
        } else if (auto nested = parseOpener(lines[end]); nested && nested->hasBody) {
          ++depth;
        }
      }
      std::size_t bodyEnd = std::min(end, lines.size());
      std::size_t indent = std::string_view::npos;
      for (std::size_t j = i + 1; j < bodyEnd; ++j) {
        // Blank lines are left out, or a single empty one would bring the common indent down to 0.
        if (!trim(lines[j]).empty()) indent = std::min(indent, leadingSpaces(lines[j]));
      }
      if (indent == std::string_view::npos) indent = 0;
      std::string body;
      for (std::size_t j = i + 1; j < bodyEnd; ++j) {
        std::string_view bodyLine = lines[j];
        // A blank line may be shorter than the indent, and substr throws when its start lies past
        // the end.
        body.append(bodyLine.substr(std::min(indent, bodyLine.size())));
        body.push_back('\n');
      }
      // The body begins on the line after the opener. Adding the indent restores source columns:
      // with 4 bytes stripped and no outer offset, an "@" at the start of a stripped line is
      // reported at column 5.
      directive->body = scanBlockDirectives(body, lineNumber + 1, columnOffset + static_cast<int>(indent));
      if (end < lines.size()) {
        int closeLine = firstLine + static_cast<int>(end);
        // find is 0-based and the bound lies one past the brace, hence the 2: a "}" at the line's
        // start gives column 2.
        directive->range.upperBound = {closeLine, static_cast<int>(lines[end].find('}')) + 2 + columnOffset};
        i = end;
      } else {
        // Without a closing brace the body takes the rest of the text, so the range ends with the
        // last line and the loop stops.
        int lastLine = firstLine + static_cast<int>(lines.size()) - 1;
        directive->range.upperBound = {lastLine, static_cast<int>(lines.back().size()) + 1 + columnOffset};
        i = lines.size();
      }
    }
    Segment segment;
    segment.firstLine = lineNumber;
    segment.columnOffset = columnOffset;
    segment.directive = std::move(directive);
    segments.push_back(std::move(segment));
  }
  flush();
  return segments;
}

}  // namespace zorb::markup
