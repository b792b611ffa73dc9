#include "app/markdown/markdown_log.h"

#include <cstdio>

namespace zorb::markdown {

std::string markdownLogLine(std::string_view message, MarkdownLogLevel level) {
  std::string_view symbol;
  switch (level) {
    case MarkdownLogLevel::information: symbol = "ℹ️"; break;
    case MarkdownLogLevel::warning: symbol = "⚠️"; break;
    case MarkdownLogLevel::error: symbol = "❌"; break;
    default: symbol = "✅"; break;
  }
  std::string line = "[MarkdownView ";
  line += symbol;
  line += "] - ";
  line += message;
  return line;
}

void markdownLog(std::string_view message, MarkdownLogLevel level) {
  std::string line = markdownLogLine(message, level);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace zorb::markdown
