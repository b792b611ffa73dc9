// Post: one post of the social network as a reply cites it, with the web link
// that opens it.
//
// Plain value. Equality compares all nine fields; hashing feeds `postId`
// alone. JSON keys are the field names; the three optional keys are written
// only when set; `createTime` follows the date strategy of the coder in use.
//
//   Post p{.username = "zorb", .postId = "42"};
//   p.url("https://vane.example");  // "https://vane.example/zorb/status/42"
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/models/date.h"
#include "app/models/hasher.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct Post {
  std::string username;
  std::string name;
  std::string text;
  Date createTime;
  std::string profileImageUrl;
  std::string postId;
  std::optional<std::int64_t> favoriteCount;
  std::optional<std::int64_t> viewCount;
  std::optional<std::string> communityNote;

  // The post's web link under the social network's web origin (scheme and
  // host, e.g. "https://vane.example"); none when the username or the post id
  // is empty or holds characters that cannot stand in a URL path segment.
  std::optional<std::string> url(const std::string& webOrigin) const;

  static Post decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const Post&, const Post&) = default;
  void hashInto(Hasher& h) const { h.combine(postId); }
};

}  // namespace zorb::models
