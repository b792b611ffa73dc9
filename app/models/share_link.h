// ShareLink: one link the user made to share a conversation, as the
// shared-links page lists it.
//
// Plain value.
//
//   for (const models::ShareLink& link : page.shareLinks) ids.push_back(link.conversationID);
#pragma once

#include <cstdint>
#include <string>

#include "app/models/date.h"

namespace zorb::models {

struct ShareLink {
  std::string shareLinkID;
  std::string conversationID;
  bool isPublic = false;
  // The link's last change; 1970 when the server gives none.
  Date modifyTime = Date::fromUnixSeconds(0);
  std::int64_t viewCount = 0;

  friend bool operator==(const ShareLink&, const ShareLink&) = default;
};

}  // namespace zorb::models
