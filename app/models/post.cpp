/*
 * Converts a cited post to and from keyed JSON and builds its web link, which is given just when
 * both variable path parts can be used unescaped.
 */
#include "app/models/post.h"

#include "platform/foundation/json_coding.h"

namespace zorb::models {

namespace {
// Characters that may stand in a URL path segment without escaping.
bool isSegmentSafe(const std::string& text) {
  if (text.empty()) return false;
  // Reading bytes as unsigned keeps those above 127 out of the ranges below, so non-ASCII UTF-8
  // text is refused.
  for (unsigned char c : text) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // The percent sign is not in the list, so text that is already percent-escaped is refused as
    // well.
    if (!alnum && std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(c)) ==
                      std::string_view::npos) {
      return false;
    }
  }
  // Both consist of allowed characters, but URL parsers treat them as path steps and would resolve
  // the link to another page.
  return text != "." && text != "..";
}
}  // namespace

std::optional<std::string> Post::url(const std::string& webOrigin) const {
  if (!isSegmentSafe(username) || !isSegmentSafe(postId)) return std::nullopt;
  // The origin is joined as given, so it should not end in a slash, or the link would contain two
  // in a row.
  return webOrigin + "/" + username + "/status/" + postId;
}

Post Post::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  Post p;
  p.username = d.require<std::string>("username");
  p.name = d.require<std::string>("name");
  p.text = d.require<std::string>("text");
  p.createTime = d.require<Date>("createTime");
  p.profileImageUrl = d.require<std::string>("profileImageUrl");
  p.postId = d.require<std::string>("postId");
  // The counts and the note may be absent and then stay unset, which keeps an unknown count
  // distinct from zero.
  p.favoriteCount = d.optional<std::int64_t>("favoriteCount");
  p.viewCount = d.optional<std::int64_t>("viewCount");
  p.communityNote = d.optional<std::string>("communityNote");
  return p;
}

void Post::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("username", username);
  e.set("name", name);
  e.set("text", text);
  e.set("createTime", createTime);
  e.set("profileImageUrl", profileImageUrl);
  e.set("postId", postId);
  e.setIfPresent("favoriteCount", favoriteCount);
  e.setIfPresent("viewCount", viewCount);
  e.setIfPresent("communityNote", communityNote);
}

}  // namespace zorb::models
