// Splits markdown text into ordinary markdown chunks and block directives
// (`@Name(arg: value) { body }`), so the document parser can give directives
// nodes of their own. Directives are recognised only at the start of a line
// and never inside fenced code. Used by the document parser only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/markdown/markup.h"

namespace zorb::markup {

struct ScannedDirective;

// One piece of a scanned text: either a markdown chunk or a directive.
struct Segment {
  std::string text;       // markdown chunk text (empty for a directive)
  int firstLine = 1;      // source line of the chunk's first line
  int columnOffset = 0;   // bytes removed from the start of every line
  std::shared_ptr<ScannedDirective> directive;
};

struct ScannedDirective {
  std::string name;
  std::vector<DirectiveArgument> arguments;
  SourceRange range;
  std::vector<Segment> body;
};

std::vector<Segment> scanBlockDirectives(std::string_view text, int firstLine = 1, int columnOffset = 0);

// Parses a directive's argument text `a: 1, b: "x, y"` into name-value pairs;
// an argument without a name gets the empty name.
std::vector<DirectiveArgument> parseDirectiveArguments(std::string_view text);

}  // namespace zorb::markup
