// ToolUsageResult: the parsed results of one tool-usage card of a reply: the
// card's id and the web results and posts it found.
//
// Plain value; equality compares all three fields, lists element by element.
//
//   ToolUsageResult r{.toolUsageCardId = "card-1", .posts = posts};
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/post.h"
#include "app/models/web_search_result.h"

namespace zorb::models {

struct ToolUsageResult {
  std::string toolUsageCardId;
  std::optional<std::vector<WebSearchResult>> webResults;
  std::optional<std::vector<Post>> posts;

  friend bool operator==(const ToolUsageResult&, const ToolUsageResult&) = default;
  void hashInto(Hasher& h) const {
    h.combine(toolUsageCardId);
    h.combine(webResults);
    h.combine(posts);
  }
};

}  // namespace zorb::models
