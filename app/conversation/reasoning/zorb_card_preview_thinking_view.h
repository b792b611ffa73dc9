// The card-style thinking preview of a reply and its function-call content:
//  - ZorbCardPreviewThinkingView: the compact card above a reply. While
//    thinking: the animated logo, a shimmering title (the newest research
//    header, or "Thinking"), a chevron and the newest one or two summary
//    lines, revealed at most one per 1.1 s, on a highlighted rounded
//    background; once finished only "Thoughts" and the chevron. A tap runs
//    the host's action. In the function-call mode it shows
//    FunctionCallContent instead (taps do not run the action). The card
//    sends its content size on the wrapper's `size` subject.
//  - FunctionCallContent: the logo until the first tool call or line, then
//    the deck of tool-use cards, new calls revealed half a second apart.
//  - FunctionCallItemsView: the deck: the newest three cards whole, two
//    older ones as slivers; a tap fans it out, the "Collapse" pill folds it.
//
// The pacing models need the main loop from PlumbexServices; without one
// lines and cards show at once.
//
// Declarative nodes; built and evaluated on the main loop.
//
//   Node card = ZorbCardPreviewThinkingView(wrapper, [&] { presentReasoning(); }).environmentObject(services);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/conversation/reasoning/zorb_thinking_view_model.h"
#include "app/markdown/tool_usage_item.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

// The results the cards and lines cite, gathered over the research items'
// sections with later repeats removed; `ownToolResults` puts the view
// model's own tool results first.
struct GatheredResults {
  std::vector<models::Post> postResults;
  std::vector<models::WebSearchResult> webSearchResults;
  std::vector<models::ToolUsageResult> toolUsageResults;
};
GatheredResults gatheredResults(const ZorbThinkingViewModel& model, bool ownToolResults);

// "Thoughts" once finished; else the last research item's header when it
// has one; else "Thinking".
std::string cardPreviewTitle(const ZorbThinkingViewModel& model);

// The lines the card shows: the last two published.
std::vector<std::string> visibleCardLines(const std::vector<std::string>& published);

// The compact markdown fonts of the cards and the card's lines.
ui::Node compactMarkdownFonts(ui::Node content);

ui::Node FunctionCallItemsView(std::vector<markdown::ToolUsageItem> items, GatheredResults results,
                               int autoCollapseCount = 3);

ui::Node FunctionCallContent(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper,
                             std::vector<std::string> toolUseCards, std::vector<std::string> summaryLines);

ui::Node ZorbCardPreviewThinkingView(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper,
                                     std::function<void()> action);

}  // namespace zorb::conversation
