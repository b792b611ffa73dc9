#include "app/session/research_steps.h"

#include "api/backend/streams/response_conversion.h"
#include "app/models/decision_json.h"
#include "app/models/text_utils.h"
#include "platform/foundation/json_decoder.h"
#include "zorb_api/chat.pb.h"

namespace zorb::session {

using backend::postFromWire;
using backend::webSearchResultFromWire;

std::vector<models::WebSearchResult> webSearchResults(const zorb_api::ResponseStep& step) {
  std::vector<models::WebSearchResult> out;
  for (const auto& w : step.web_search_results()) out.push_back(webSearchResultFromWire(w));
  return out;
}

std::vector<models::Post> posts(const zorb_api::ResponseStep& step) {
  std::vector<models::Post> out;
  for (const auto& p : step.vaneposts()) out.push_back(postFromWire(p));
  return out;
}

std::vector<models::ToolUsageResult> toolUsageResults(const zorb_api::ResponseStep& step) {
  std::vector<models::ToolUsageResult> out;
  for (const auto& r : step.tool_usage_results()) {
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

std::pair<std::string, std::vector<models::PlumbexItem>> plumbexItems(const ResponseSteps& steps,
                                                                      const SessionLog& log) {
  if (steps.empty()) return {};
  std::string assistant;
  std::vector<models::PlumbexItem> items{models::PlumbexItem::make()};
  std::int32_t counter = 0;
  for (const auto& step : steps) {
    auto web = webSearchResults(step);
    auto stepPosts = posts(step);
    auto tools = toolUsageResults(step);
    const int count = std::min(step.tags_size(), step.text_size());
    for (int i = 0; i < count; ++i) {
      const std::string& tag = step.tags(i);
      const std::string& text = step.text(i);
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
        assistant += text;
      } else if (tag == "summary") {
        models::PlumbexItem::Step& target = last.step(counter);
        target.addSummary(text);
        target.webSearchResults = web;
        target.postResults = stepPosts;
        target.toolUsageResults = tools;
        ++counter;
      } else if (tag == "decision") {
        auto decision = foundation::JsonDecoder().decode<models::PlumbexItem::Decision>(text);
        if (!decision) {
          log("Couldn't make Decision: " + text, telemetry::LogLevel::error);
          continue;
        }
        last.addDecisionWithResults(counter, std::move(*decision), stepPosts, web, tools);
        ++counter;
      }
    }
  }
  return {std::move(assistant), std::move(items)};
}

}  // namespace zorb::session
