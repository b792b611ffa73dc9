// ToolUsageItem: one tool-use card as a reply shows it, read from the XML
// fragment of an "orda:tool_usage_card" tag: the tool's name, its arguments
// as raw text and the card's id. Cards of one tool merged later list the
// other cards' ids in `associatedToolIDs`.
//
// A plain value; parsing is pure and safe on any thread. Malformed or
// truncated XML (a card still streaming) is no error: fields the reader did
// not reach are empty.
//
//   auto item = ToolUsageItem::fromTagText(
//       "<orda:tool_usage_card><orda:tool_name>search</orda:tool_name>...</orda:tool_usage_card>");
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::markdown {

struct ToolUsageItem {
  std::string name;
  std::string parameters;
  std::string toolId;
  std::vector<std::string> associatedToolIDs;

  // None when the trimmed text does not begin with "<orda:tool_usage_card".
  static std::optional<ToolUsageItem> fromTagText(std::string_view text);

  friend bool operator==(const ToolUsageItem&, const ToolUsageItem&) = default;
};

}  // namespace zorb::markdown
