#include "app/conversation/standins/reasoning_views.h"

#include <regex>

#include "app/models/text_utils.h"

namespace zorb::conversation {

namespace {

bool isMarkup(const std::string& line) {
  const std::string trimmed = models::trimmedWhitespaceAndNewlines(line);
  return !trimmed.empty() && trimmed.front() == '<';
}

}  // namespace

std::vector<std::string> thinkingTraceLines(const std::vector<std::string>& lines) {
  // Runs of markup lines become one line.
  std::vector<std::string> joined;
  bool inMarkup = false;
  for (const auto& line : lines) {
    const bool markup = isMarkup(line);
    if (markup && inMarkup) {
      joined.back() += line;
    } else {
      joined.push_back(line);
    }
    inMarkup = markup;
  }
  static const std::regex kCard("<orda:tool_usage_card>[\\s\\S]*?</orda:tool_usage_card>");
  std::vector<std::string> out;
  for (const auto& line : joined) {
    if (line.empty()) continue;
    if (line.front() != '<') {
      out.push_back(line);
      continue;
    }
    for (std::sregex_iterator it(line.begin(), line.end(), kCard), end; it != end; ++it) out.push_back(it->str());
  }
  return out;
}

}  // namespace zorb::conversation
