// The tools a reply's tool-use cards name, and what a card does with its
// item and the reply's results: the card title, the JSON arguments, the
// results gathered for the card's ids, the folding of several cards of one
// tool into one item, and the heights the message cell reserves before the
// cards are laid out. `ToolUsageItem` itself is the markdown pipeline's
// (read from the card tag); these are the operations on it.
//
// Pure functions of their inputs; any thread.
//
//   auto item = markdown::ToolUsageItem::fromTagText(tag);
//   std::string title = displayTitle(*item);           // "Searching the web"
//   auto lists = gatherResults(*item, reply.toolUsageResults);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/markdown/tool_usage_item.h"
#include "app/models/tool_usage_result.h"

namespace zorb::conversation::artifacts {

enum class KnownTool {
  webSearch,
  webSearchWithSnippets,
  browsePage,
  codeExecution,
  codeExecutionBash,
  vaneSearch,
  vaneUserSearch,
  vaneKeywordSearch,
  vaneSemanticSearch,
  getVaneUserTimeline,
};

enum class GatheredResults { none, webResults, posts };

// The tool whose raw value is `name` (case-sensitive), else none.
std::optional<KnownTool> knownTool(std::string_view name);
std::string rawValue(KnownTool tool);
bool opensSources(KnownTool tool);
GatheredResults gatheredResults(KnownTool tool);

std::optional<KnownTool> toolOf(const markdown::ToolUsageItem& item);

// The arguments as a JSON object, rendered as text per key (strings as
// themselves, numbers as their decimal text, anything else as JSON text);
// none when they are not JSON or not an object. A parse failure prints one
// line to standard error.
std::optional<std::map<std::string, std::string>> parsedParameters(const markdown::ToolUsageItem& item);
// The "url" argument when it is a string.
std::optional<std::string> urlArgument(const markdown::ToolUsageItem& item);
std::string displayTitle(const markdown::ToolUsageItem& item);
// `toolId` followed by `associatedToolIDs`.
std::vector<std::string> resultCardIDs(const markdown::ToolUsageItem& item);

using WebResultLists = std::vector<std::vector<models::WebSearchResult>>;
using PostLists = std::vector<std::vector<models::Post>>;
using GatheredLists = std::variant<WebResultLists, PostLists>;

// One list per card id that has a non-empty list of the tool's kind, in the
// order of the ids; none for a tool that gathers nothing.
std::optional<GatheredLists> gatherResults(const markdown::ToolUsageItem& item,
                                           const std::vector<models::ToolUsageResult>& results);

// Parses each card tag and folds later cards of an already seen tool name
// into the first one's `associatedToolIDs`.
std::vector<markdown::ToolUsageItem> foldedItems(const std::vector<std::string>& cardTexts);

double estimatedToolCardHeight(const markdown::ToolUsageItem& item,
                               const std::vector<models::ToolUsageResult>& results);
double estimatedToolCardsHeight(const std::vector<models::ToolUsageResult>& results,
                                const std::vector<markdown::ToolUsageItem>& items);

// The first of each tool-use card entry with the same address text, in order.
std::vector<std::string> uniquedByURL(const std::vector<std::string>& entries);

// The height the tool-use cards of a reply take before they are laid out:
// the entries (already reduced to distinct addresses) folded by tool.
double estimatedToolUsageCardsHeight(const std::vector<models::ToolUsageResult>& results,
                                     const std::vector<std::string>& entries);

}  // namespace zorb::conversation::artifacts
