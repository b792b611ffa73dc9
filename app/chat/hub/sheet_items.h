// The screen-wide sheets' items. A part of the chat screen that needs a
// sheet publishes one of these on a subject of a shared object (the
// conversation store, the chat view model); the root content view keeps
// one optional item per sheet, and setting it presents that sheet. Each is
// a plain value with an identity (`id()` or its `id` field): a new item
// with another identity replaces the one shown.
//
//   store.channels().askToOpenSources({.id = reply.localID, .webResults = reply.webResults});
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/models/generated_image.h"
#include "app/models/post.h"
#include "app/models/web_search_result.h"
#include "platform/ui/core/image.h"

namespace zorb::chat {

// The lightbox of a reply's generated images, opened on one of them.
struct ImageLightBoxIDWrapper {
  // A fresh UUID string per request.
  std::string id;
  // The reply whose images are shown.
  std::optional<std::string> responseID;
  std::int64_t selectedIndex = 0;
  std::vector<models::GeneratedImage> images;
  // The pictures already on the device, by image id; an image without an
  // entry is loaded by the lightbox.
  std::map<std::string, ui::Image> downloadedImages;
};

// The sources sheet of a reply.
struct SourcesIDWrapper {
  std::string id;
  std::vector<models::WebSearchResult> webResults;
  std::vector<models::Post> posts;
  // The segment the sheet opens on.
  std::int64_t selectedSegment = 0;
  // The sheet may rest at medium height.
  bool isCollapsible = false;
};

// A conversation shared by link.
struct ShareLinkIDWrapper {
  std::string shareLinkID;
  const std::string& id() const { return shareLinkID; }
  friend bool operator==(const ShareLinkIDWrapper&, const ShareLinkIDWrapper&) = default;
};

// The in-app web page for an address.
struct WebURLIDWrapper {
  std::string webURL;
  const std::string& id() const { return webURL; }
  friend bool operator==(const WebURLIDWrapper&, const WebURLIDWrapper&) = default;
};

}  // namespace zorb::chat
