// ToolUsageCardView: one tool call of a reply: the tool's icon and title,
// the browsed page's host, a chevron once results have arrived, and, while
// the reply's cards are expanded, the carousels of the pages or posts the
// call found. It gathers its results from the reply's MarkdownViewModel
// when it appears and again, animated, whenever they change. A tap on a
// search card with results asks for the sources sheet (pages first, else
// posts); a tap on a browsing card opens the page.
//
// The carousels: WebResultsCarousel (the site's favicon and host, one card
// per host) and VanePostsCarousel (the author's avatar and handle); each
// card opens its page or post.
//
// Nodes; main loop. The reply's MarkdownViewModel must be in the
// environment; the ArtifactViewServices there give the favicon service,
// the social network's origin, the image loader and the sources request.
//
//   Node card = ToolUsageCardView(item);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/conversation/artifacts/tool_usage.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::artifacts {

// A page address's host, percent-encoded, without a leading "www."; none
// when the text is not an address with a host.
std::optional<std::string> displayHost(const std::string& url);
// The first web result of each host (results without a host share one).
std::vector<models::WebSearchResult> onePerHost(const std::vector<models::WebSearchResult>& results);
// The favicon service's address for a page (the page's address encoded as
// the `url` value).
std::string faviconURL(const std::string& origin, const std::string& pageURL);
// A post author's avatar at full size ("_normal" removed).
std::string avatarURL(const models::Post& post);

ui::Node WebResultsCarousel(std::vector<models::WebSearchResult> results);
ui::Node VanePostsCarousel(std::vector<models::Post> posts);
ui::Node ToolUsageCardView(markdown::ToolUsageItem item);

}  // namespace zorb::conversation::artifacts
