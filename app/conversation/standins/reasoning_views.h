// What the message cells use of the reasoning and sources views. The
// display lines of a thinking trace are built in full here; the thinking
// header, the enhanced and card-style thinking views and the survey come
// with the reasoning views when they are built.
//
// Pure; any thread.
//
//   thinkingTraceLines({"Looking up routes", "<orda:tool_usage_card>a</orda:tool_usage_card>"});
#pragma once

#include <string>
#include <vector>

namespace zorb::conversation {

// The display lines of a trace: consecutive lines that start with "<" once
// trimmed are joined into one (no separator); empty lines are dropped; a
// line that starts with "<" is replaced by its
// "<orda:tool_usage_card>...</orda:tool_usage_card>" parts, in order (none:
// it vanishes); other lines pass unchanged.
std::vector<std::string> thinkingTraceLines(const std::vector<std::string>& lines);

}  // namespace zorb::conversation
