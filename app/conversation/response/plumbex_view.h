// PlumbexView: the collapsible summary card above a web-research reply:
// its title ("Plumbex", or "Plumbexer" for the deeper level, with
// " Completed" once done), the running seconds, the number of distinct
// sources (a tap opens the sources sheet) and a preview of the streamed
// research text; expanded, the research steps, or a flat list of their
// summary lines behind the gate "simplified_plumbex_enabled". It folds
// itself half a second after the answer text starts.
//
// Declarative node; main loop. Needs ReplyServices in the environment.
//
//   Node card = PlumbexView(preset, finished, researchText, hasAnswer, items);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/conversation/reasoning/plumbex_content_view.h"
#include "app/conversation/response/reply_services.h"
#include "app/models/plumbex_item.h"
#include "app/models/post.h"
#include "app/models/web_search_result.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

std::string plumbexTitle(const std::string& plumbexPreset);

// The distinct posts and web results of every section row of every item,
// first of equal ones kept, in order.
struct PlumbexSources {
  std::vector<models::Post> posts;
  std::vector<models::WebSearchResult> webResults;
  std::size_t count() const { return posts.size() + webResults.size(); }
};
PlumbexSources plumbexSources(const std::vector<models::PlumbexItem>& items);

// Every summary line of every section of every step, in order, at most
// `limit` of them.
std::vector<std::string> plumbexSummaryLines(const std::vector<models::PlumbexItem>& items, std::size_t limit = 50);

// The research views' services taken from the reply's: the favicon
// service, the main loop and the sources sheet through the conversation
// store.
std::shared_ptr<PlumbexServices> plumbexServicesFor(const ReplyServices& services);

ui::Node PlumbexView(std::string plumbexPreset, bool finishedThinking,
                     std::shared_ptr<runtime::CurrentValueSubject<std::string>> plumbexAssistantString,
                     bool normalMessageExists, std::vector<models::PlumbexItem> plumbexItems);

}  // namespace zorb::conversation::reply
