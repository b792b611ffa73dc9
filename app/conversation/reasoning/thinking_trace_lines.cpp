#include "app/conversation/reasoning/thinking_trace_lines.h"

#include "platform/foundation/regular_expression.h"

namespace zorb::conversation {

namespace {

bool startsWithMarkup(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line[first] == '<';
}

}  // namespace

std::vector<std::string> groupMarkupLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  std::string pending;
  bool pendingOpen = false;
  for (const auto& line : lines) {
    if (startsWithMarkup(line)) {
      pending += line;
      pendingOpen = true;
      continue;
    }
    if (pendingOpen) out.push_back(std::move(pending));
    pending.clear();
    pendingOpen = false;
    out.push_back(line);
  }
  if (pendingOpen) out.push_back(std::move(pending));
  return out;
}

std::vector<std::string> thinkingTraceLines(const std::vector<std::string>& lines) {
  // ICU's matcher walks long markup without the deep recursion of a
  // backtracking std::regex.
  static const auto kCard = foundation::RegularExpression::compile(
      "<orda:tool_usage_card>.*?</orda:tool_usage_card>", {.dotMatchesLineSeparators = true});
  std::vector<std::string> out;
  for (const auto& line : groupMarkupLines(lines)) {
    if (line.empty()) continue;
    if (line.front() != '<') {
      out.push_back(line);
      continue;
    }
    for (const auto& match : kCard->matches(line)) out.push_back(foundation::substring(line, match.range()));
  }
  return out;
}

}  // namespace zorb::conversation
