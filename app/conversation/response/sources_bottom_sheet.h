// SourcesBottomSheet: the sources of one reply in a sheet. With pages and
// posts a two-segment picker ("Pages" / "Posts") chooses the list; with
// one kind a plain title names it; with none only the background shows.
// Changing segment plays a soft haptic when the general haptics setting is
// on. The post list shows each distinct post once.
//
// Declarative node; main loop. Reads ReplyServices from the environment.
//
//   Node sheet = SourcesBottomSheet(request.webResults, request.posts, request.selectedSegment);
#pragma once

#include <vector>

#include "app/chat/hub/sheet_items.h"
#include "app/models/message.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

ui::Node SourcesBottomSheet(std::vector<models::WebSearchResult> webResults, std::vector<models::Post> posts,
                            int selectedSegment);

enum class SourcesSheetHeader { picker, pagesTitle, postsTitle, none };
SourcesSheetHeader sourcesSheetHeader(std::size_t webResults, std::size_t posts);

// What the conversation screen presents for a request: pages without
// repeated addresses and posts without repeated ids, the first of each kept.
chat::SourcesIDWrapper withoutRepeats(chat::SourcesIDWrapper request);
// Posts equal in every field shown once, in order.
std::vector<models::Post> distinctPosts(const std::vector<models::Post>& posts);

}  // namespace zorb::conversation::reply
