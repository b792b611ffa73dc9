// markdownLog: the one log line of the markdown stages (preprocessing,
// rendering, typesetting): "[MarkdownView <symbol>] - <message>" on standard
// output. Levels are the app-wide log levels (0 information, 1 warning,
// 2 error, others success-like).
//
// Any thread; each line is written with one call so lines never interleave.
//
//   markdownLog("Inline LaTeX warning: bad input", MarkdownLogLevel::warning);
#pragma once

#include <string>
#include <string_view>

namespace zorb::markdown {

enum class MarkdownLogLevel { information = 0, warning = 1, error = 2, success = 3 };

// The line without its line break, as printed.
std::string markdownLogLine(std::string_view message, MarkdownLogLevel level);
void markdownLog(std::string_view message, MarkdownLogLevel level);

}  // namespace zorb::markdown
