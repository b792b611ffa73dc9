// The research steps of a reply, as the wire sends them, turned into the
// app's research trace: each step's web results, social-network posts and
// tool-usage results, and the whole trace as items with numbered steps plus
// the assistant text collected on the way.
//
// The trace walks each step's tags and texts side by side (as far as the
// shorter list goes): "header" opens an item (the first one fills the empty
// header; blank headers are ignored; headers are kept untrimmed),
// "assistant" appends to the assistant text, "summary" adds lines to the
// step numbered by a counter and moves the counter on, "decision" adds the
// decision read from its JSON text (logged as "Couldn't make Decision: "
// and skipped when unreadable, without moving the counter); other tags are
// ignored. Work always goes to the last item. The counter runs across items.
// No steps give an empty text and no items.
//
// Pure conversions (new ids are fresh UUIDs) but for the log line, written
// to the context on the caller's thread.
//
//   ResearchTrace trace = researchTraceFromWire(response.steps(), context);
#pragma once

#include <string>
#include <vector>

#include "api/backend/backend_context.h"
#include "app/models/plumbex_item.h"

namespace google::protobuf {
template <typename Element>
class RepeatedPtrField;
}  // namespace google::protobuf
namespace zorb_api {
class ResponseStep;
}  // namespace zorb_api

namespace zorb::backend {

using ResponseSteps = google::protobuf::RepeatedPtrField<zorb_api::ResponseStep>;

struct ResearchTrace {
  std::string assistant;
  std::vector<models::PlumbexItem> items;
};

std::vector<models::WebSearchResult> stepWebSearchResults(const zorb_api::ResponseStep& step);
std::vector<models::Post> stepPosts(const zorb_api::ResponseStep& step);
// Both lists of each result are present, empty when the result holds the
// other kind or nothing.
std::vector<models::ToolUsageResult> stepToolUsageResults(const zorb_api::ResponseStep& step);

ResearchTrace researchTraceFromWire(const ResponseSteps& steps, BackendContext& context);

}  // namespace zorb::backend
