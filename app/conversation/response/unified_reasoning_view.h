// UnifiedReasoningView: the one-row reasoning card of a reply. While the
// model reasons it shows the live headline (the first sentence of the
// newest research summary line, typed out) or the reasoning title
// ("Thinking", "Thought for 2 seconds", "Thoughts"), which shimmers until
// the reply is finished while the gate "ios_shimmering_enabled" is on. A
// headline stays at least 0.06 s per character before a newer one
// replaces it; lines arriving sooner are dropped. Once reasoning has ended
// the title comes back. A tap opens UnifiedReasoningViewSheet.
//
// UnifiedReasoningViewSheet: under a pinned, blurred title bar, the
// research trace when there is one, else the reasoning text as markdown.
// UnifiedReasoningViewSheetWrapper: the same sheet following a live
// thinking state, rebuilt from each value it publishes (its text always
// present, possibly empty); the host sets the detents.
//
// Declarative nodes; main loop. Need ReplyServices in the environment.
//
//   Node card = UnifiedReasoningView(reply, reply.plumbexItems, reply.vanePosts, reply.webResults,
//                                    finished, reply.thinkingStartTime, reply.thinkingEndTime);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/conversation/reasoning/zorb_thinking_view_model.h"
#include "app/models/message.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

ui::Node UnifiedReasoningView(const models::Message& message, std::vector<models::PlumbexItem> plumbexItems,
                              std::vector<models::Post> postResults, std::vector<models::WebSearchResult> webSearchResults,
                              bool isFinished, std::optional<foundation::Date> thinkingStartTime,
                              std::optional<foundation::Date> thinkingEndTime);

ui::Node UnifiedReasoningViewSheet(std::optional<std::string> thinkingTrace, std::vector<models::PlumbexItem> plumbexItems,
                                   bool isFinished, std::optional<foundation::Date> thinkingStartTime,
                                   std::optional<foundation::Date> thinkingEndTime);

ui::Node UnifiedReasoningViewSheetWrapper(std::shared_ptr<ZorbThinkingViewModelWrapper> zorbThinkingViewModelWrapper);

// The last summary line of the last section of the last step of the last
// item; none as soon as one of those lists is empty.
std::optional<std::string> latestSummaryLine(const std::vector<models::PlumbexItem>& items);

}  // namespace zorb::conversation::reply
