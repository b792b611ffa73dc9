/*
 * Rebuilds a research trace from the tagged texts of a reply's steps. For each wire step
 * researchTraceFromWire first gathers the web results, posts and tool results with the three step
 * helpers, then walks the tag and text pairs and attaches those results to the summaries and
 * decisions it meets. The item list, the assistant text and the counter carry over from one wire
 * step to the next, so the steps must be handled in order.
 */
#include "api/backend/conversions/research_trace_conversion.h"

#include <algorithm>

#include "api/backend/streams/response_conversion.h"
#include "app/models/decision_json.h"
#include "app/models/text_utils.h"
#include "platform/foundation/json_decoder.h"
#include "zorb_api/chat.pb.h"

namespace zorb::backend {

std::vector<models::WebSearchResult> stepWebSearchResults(const zorb_api::ResponseStep& step) {
  std::vector<models::WebSearchResult> out;
  for (const auto& w : step.web_search_results()) out.push_back(webSearchResultFromWire(w));
  return out;
}

std::vector<models::Post> stepPosts(const zorb_api::ResponseStep& step) {
  std::vector<models::Post> out;
  for (const auto& p : step.vaneposts()) out.push_back(postFromWire(p));
  return out;
}

std::vector<models::ToolUsageResult> stepToolUsageResults(const zorb_api::ResponseStep& step) {
  std::vector<models::ToolUsageResult> out;
  for (const auto& r : step.tool_usage_results()) {
    // Both lists are created up front because the loops below dereference them without a check.
    models::ToolUsageResult result{r.tool_usage_card_id(), std::vector<models::WebSearchResult>{},
                                   std::vector<models::Post>{}};
    if (r.has_web_search_results()) {
      for (const auto& w : r.web_search_results().results()) result.webResults->push_back(webSearchResultFromWire(w));
    } else if (r.has_vane_search_results()) {
      for (const auto& p : r.vane_search_results().results()) result.posts->push_back(postFromWire(p));
    }
    out.push_back(std::move(result));
  }
  return out;
}

ResearchTrace researchTraceFromWire(const ResponseSteps& steps, BackendContext& context) {
  // Must come before the first item is made, or an empty reply would yield one blank item.
  if (steps.empty()) return {};
  ResearchTrace trace;
  auto& items = trace.items;
  items.push_back(models::PlumbexItem::make());
  std::int32_t counter = 0;
  for (const auto& step : steps) {
    auto web = stepWebSearchResults(step);
    auto posts = stepPosts(step);
    auto tools = stepToolUsageResults(step);
    // With 3 tags and 2 texts only the first 2 pairs are read, which keeps both index accesses in
    // range.
    const int count = std::min(step.tags_size(), step.text_size());
    for (int i = 0; i < count; ++i) {
      const std::string& tag = step.tags(i);
      const std::string& text = step.text(i);
      // Taken afresh for each pair, since the push_back in the header branch may reallocate the
      // vector and leave an older reference dangling.
      models::PlumbexItem& last = items.back();
      if (tag == "header") {
        if (models::trimmedWhitespaceAndNewlines(text).empty()) continue;
        if (last.header.empty()) {
          last.header = text;
        } else {
          models::PlumbexItem next = models::PlumbexItem::make();
          next.header = text;
          items.push_back(std::move(next));
        }
      } else if (tag == "assistant") {
        trace.assistant += text;
      } else if (tag == "summary") {
        models::PlumbexItem::Step& target = last.step(counter);
        target.addSummary(text);
        // Copied, not moved: a later summary or decision in the same wire step needs the same
        // results.
        target.webSearchResults = web;
        target.postResults = posts;
        target.toolUsageResults = tools;
        ++counter;
      } else if (tag == "decision") {
        auto decision = foundation::JsonDecoder().decode<models::PlumbexItem::Decision>(text);
        if (!decision) {
          context.logLine("Couldn't make Decision: " + text, foundation::LogLevel::error);
          continue;
        }
        // The number is not reset per item: header A, summary, header B, decision gives the
        // summary 0 under A and the decision 1 under B.
        last.addDecisionWithResults(counter, std::move(*decision), posts, web, tools);
        ++counter;
      }
    }
  }
  return trace;
}

}  // namespace zorb::backend
