// SourcesView: the row of source capsules under a reply: one for the web
// pages it cites and one for the posts, each with a stack of up to four
// overlapping round icons (favicons, or the authors' avatars) and its
// count. A tap records "chat_web_results_opened" or "chat_vaneposts_opened"
// and asks the conversation screen, through the store's openSources
// channel, for the sources sheet on the Pages or the Posts segment.
//
// HorizontalImagesList: the icon stack; icons overlap by 12 points, the
// first on top, and white discs fade in behind them 0.8 s after it shows.
//
// Declarative nodes; main loop. Need ReplyServices in the environment.
//
//   Node sources = SourcesView(reply.webResults, reply.vanePosts, 16);
#pragma once

#include <string>
#include <vector>

#include "app/chat/hub/sheet_items.h"
#include "app/models/message.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

ui::Node SourcesView(const std::vector<models::WebSearchResult>& webResults, const std::vector<models::Post>& posts,
                     double horizontalPadding);
ui::Node HorizontalImagesList(std::vector<std::string> urls);

// The favicon of a page at 25 points; the page address is percent-encoded
// as the `url` value, so its own "&", "=" or "#" stay inside it.
std::string sourceFaviconAddress(const std::string& serviceOrigin, const std::string& pageAddress);
// The first four distinct favicon addresses of the pages, in order.
std::vector<std::string> pageIconAddresses(const std::string& serviceOrigin,
                                           const std::vector<models::WebSearchResult>& webResults);
// The first four distinct avatar addresses of the posts ("_normal" taken
// out, for the full-size picture), in order.
std::vector<std::string> postIconAddresses(const std::vector<models::Post>& posts);
// "7 pages", "1 post".
std::string sourcesCountText(std::size_t count, bool posts);
// The request a capsule sends: a new id, never collapsible.
chat::SourcesIDWrapper sourcesRequest(const std::vector<models::WebSearchResult>& webResults,
                                      const std::vector<models::Post>& posts, int selectedSegment);

}  // namespace zorb::conversation::reply
