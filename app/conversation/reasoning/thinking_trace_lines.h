// The display lines of a reasoning trace. A tool-use card arrives as markup
// that the stream may split over several lines; these functions rejoin such
// markup and pull every card block out into a line of its own, so a card
// renders as one unit.
//
// Pure functions; any thread.
//
//   thinkingTraceLines({"Looking up routes", "<orda:tool_usage_card>", "<x>a</orda:tool_usage_card>"});
//   // {"Looking up routes", "<orda:tool_usage_card><x>a</orda:tool_usage_card>"}
#pragma once

#include <string>
#include <vector>

namespace zorb::conversation {

// Consecutive lines that start with "<" once spaces and tabs are trimmed are
// concatenated (no separator, each line as received); other lines pass.
std::vector<std::string> groupMarkupLines(const std::vector<std::string>& lines);

// groupMarkupLines, then: empty lines dropped; a line that starts with "<"
// (untrimmed) replaced by its complete
// "<orda:tool_usage_card>...</orda:tool_usage_card>" blocks, in order (none:
// it vanishes); other lines unchanged.
std::vector<std::string> thinkingTraceLines(const std::vector<std::string>& lines);

}  // namespace zorb::conversation
