// Link metadata of a page a reply links to: fetched through the HTTP
// session (http and https only, redirects followed, a time-out, a cap on
// the body) and read
// from the page's head with libxml2's HTML parser: the title (the Open
// Graph title, else the title element), the icon, the preview image and
// the video link, relative addresses resolved against the page. A failed
// fetch, a non-2xx answer, an oversized body or a page with neither title
// nor image is an error.
//
// `parseLinkMetadata` is pure (any thread); `fetchLinkMetadata` is a task
// that resumes on its caller's executor.
//
//   auto meta = co_await fetchLinkMetadata("https://example.com/a", 15, 2 << 20);
//   if (meta.ok()) show(meta->title);
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::conversation::artifacts {

struct LinkMetadata {
  std::optional<std::string> title;
  std::optional<std::string> iconURL;
  std::optional<std::string> imageURL;
  std::optional<std::string> remoteVideoURL;
  friend bool operator==(const LinkMetadata&, const LinkMetadata&) = default;
};

LinkMetadata parseLinkMetadata(const std::string& html, const std::string& pageURL);

runtime::Task<Result<LinkMetadata>> fetchLinkMetadata(std::string url, double timeoutSeconds, std::size_t bodyCap);

}  // namespace zorb::conversation::artifacts
