// Link previews of a reply: a link-preview block ("orda_link_preview" and
// one http or https address) becomes a LinkPreviewCard (the page's preview
// image, an optional play mark, an optional forum header, the title, the
// site's icon and host; shown only once both a title and an image have
// arrived), and a link-list block (lines "- [title](https://...)") becomes
// a LinkPreviewsView (at most six rows with their host and a small image,
// then "See all (N)" opening a sheet of every link). Each card and row
// fetches its page's metadata when it appears; a failed fetch logs a
// warning and leaves the card hidden. A tap opens the link.
//
// The parsers are pure (any thread); the views run on the main loop and
// read the ArtifactViewServices of their environment.
//
//   auto block = parseLinkBlock("orda_link_preview\nhttps://example.com");
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::conversation::artifacts {

struct LinkPreview {
  std::string url;
  std::string title;
  friend bool operator==(const LinkPreview&, const LinkPreview&) = default;
};

struct LinkCardBlock {
  std::string url;
  friend bool operator==(const LinkCardBlock&, const LinkCardBlock&) = default;
};
struct LinkListBlock {
  std::vector<LinkPreview> links;
  friend bool operator==(const LinkListBlock&, const LinkListBlock&) = default;
};
using LinkBlock = std::variant<LinkCardBlock, LinkListBlock>;

std::optional<LinkBlock> parseLinkBlock(const std::string& text);

// (community, post title) of a forum page title.
std::optional<std::pair<std::string, std::string>> parseRedditTitle(const std::string& title);

struct LinkCardStrings {
  std::optional<std::string> header;
  std::string title;
  std::string footer;
  friend bool operator==(const LinkCardStrings&, const LinkCardStrings&) = default;
};
LinkCardStrings linkCardStrings(const std::string& title, const std::string& host, const std::string& forumDomain);

// The row's host text: the host without "www.", else the whole address.
std::string linkRowHost(const std::string& url);

ui::Node LinkPreviewCard(std::string url);
ui::Node LinkPreviewRow(LinkPreview link);
ui::Node LinkPreviewsView(std::vector<LinkPreview> links, int max = 6);
ui::Node AllLinkPreviewsView(std::vector<LinkPreview> links);

}  // namespace zorb::conversation::artifacts
