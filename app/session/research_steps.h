// The research steps of a reply turned into the app's own records: each
// step's web results, social-network posts and tool-usage results, and the whole research trace as items with numbered steps plus the
// assistant text collected on the way.
//
// The trace walks each step's tags and texts side by side (as far as the
// shorter list goes): "header" opens an item (the first one fills the empty
// header; blank headers are ignored; headers are kept untrimmed),
// "assistant" appends to the assistant text, "summary" adds lines to the
// step numbered by a counter and moves the counter on, "decision" adds the
// decision read from its JSON text (logged and skipped when unreadable,
// without moving the counter); other tags are ignored. Work always goes to
// the last item. The counter runs across items.
//
// Pure conversions (new ids are fresh UUIDs); any thread. `buildResearch`
// fits the backend's conversion hook.
//
//   auto [assistant, items] = plumbexItems(response.steps(), log);
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/models/plumbex_item.h"
#include "app/session/session_log.h"

namespace google::protobuf {
template <typename Element>
class RepeatedPtrField;
}  // namespace google::protobuf
namespace zorb_api {
class ResponseStep;
}  // namespace zorb_api

namespace zorb::session {

using ResponseSteps = google::protobuf::RepeatedPtrField<zorb_api::ResponseStep>;

std::vector<models::WebSearchResult> webSearchResults(const zorb_api::ResponseStep& step);
std::vector<models::Post> posts(const zorb_api::ResponseStep& step);
// Both lists of each result are present, empty when the result holds the
// other kind or nothing.
std::vector<models::ToolUsageResult> toolUsageResults(const zorb_api::ResponseStep& step);

std::pair<std::string, std::vector<models::PlumbexItem>> plumbexItems(const ResponseSteps& steps,
                                                                      const SessionLog& log);

}  // namespace zorb::session
