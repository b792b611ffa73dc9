// SourcesIDWrapper: a request to open the sources sheet of a reply: which
// reply, its web results and posts, the segment to show and whether the sheet
// may collapse.
//
// A plain value sent on the conversation store's `openSources` channel.
//
//   store.channels().askToOpenSources({.id = reply.localID, .webResults = reply.webResults});
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/models/post.h"
#include "app/models/web_search_result.h"

namespace zorb::chat {

struct SourcesIDWrapper {
  std::string id;
  std::vector<models::WebSearchResult> webResults;
  std::vector<models::Post> posts;
  std::int64_t selectedSegment = 0;
  bool isCollapsible = false;
};

}  // namespace zorb::chat
