// VanePostsCard: the payload of the social-network posts card
// ("vane_posts_card"). Decodes from the whole card object and encodes into
// one object of the same shape, absent values left out.
//
// Plain value; any thread.
//
//   if (const VanePostsCard* posts = card.payloadAs<VanePostsCard>()) show(*posts->posts);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/post.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct VanePostsCard {
  std::string id;
  std::string cardType;
  std::optional<std::string> query;
  std::optional<std::string> data;
  // Kept as the text the card holds.
  std::optional<std::string> createdAt;
  std::optional<std::vector<Post>> posts;
  friend bool operator==(const VanePostsCard&, const VanePostsCard&) = default;
  static VanePostsCard decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::models
