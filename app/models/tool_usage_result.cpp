/*
 * Gives a tool-usage result its moving constructor, its defaulted special members, and a hash fed
 * from the same fields that equality compares.
 */
#include "app/models/tool_usage_result.h"

#include <utility>

namespace zorb::models {

ToolUsageResult::ToolUsageResult() = default;

ToolUsageResult::ToolUsageResult(std::string toolUsageCardId, std::optional<std::vector<WebSearchResult>> webResults,
                                 std::optional<std::vector<Post>> posts)
    : toolUsageCardId(std::move(toolUsageCardId)), webResults(std::move(webResults)), posts(std::move(posts)) {}

ToolUsageResult::ToolUsageResult(const ToolUsageResult&) = default;
ToolUsageResult::ToolUsageResult(ToolUsageResult&&) noexcept = default;
ToolUsageResult& ToolUsageResult::operator=(const ToolUsageResult&) = default;
ToolUsageResult& ToolUsageResult::operator=(ToolUsageResult&&) noexcept = default;
ToolUsageResult::~ToolUsageResult() = default;

bool operator==(const ToolUsageResult&, const ToolUsageResult&) = default;

// Equal results feed equal sequences, as the defaulted equality requires. A field added to the
// struct joins equality by itself but reaches the hash only when it is combined here.
void ToolUsageResult::hashInto(Hasher& h) const {
  h.combine(toolUsageCardId);
  h.combine(webResults);
  h.combine(posts);
}

}  // namespace zorb::models
