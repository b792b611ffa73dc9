// ToolUsageResult: the parsed results of one tool-usage card of a reply: the
// card's id and the web results and posts it found.
//
// Plain value; equality compares all three fields, lists element by element.
// Its copies, destructor, equality and hash are compiled once, in
// tool_usage_result.cpp, not in every unit that copies a message.
//
//   ToolUsageResult r{"card-1", std::nullopt, posts};
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/post.h"
#include "app/models/web_search_result.h"

namespace zorb::models {

struct ToolUsageResult {
  ToolUsageResult();
  ToolUsageResult(std::string toolUsageCardId, std::optional<std::vector<WebSearchResult>> webResults,
                  std::optional<std::vector<Post>> posts);
  ToolUsageResult(const ToolUsageResult&);
  ToolUsageResult(ToolUsageResult&&) noexcept;
  ToolUsageResult& operator=(const ToolUsageResult&);
  ToolUsageResult& operator=(ToolUsageResult&&) noexcept;
  ~ToolUsageResult();

  std::string toolUsageCardId;
  std::optional<std::vector<WebSearchResult>> webResults;
  std::optional<std::vector<Post>> posts;

  friend bool operator==(const ToolUsageResult&, const ToolUsageResult&);
  void hashInto(Hasher& h) const;
};

}  // namespace zorb::models
