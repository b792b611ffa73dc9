/*
 * Reads and writes a post field by field under fixed string keys, with decode and encode as mirror
 * images. A key renamed, or a field moved between required and optional, in one of them must
 * change the same way in the other, or a post no longer survives a round trip.
 */
#include "app/voice/realtime/vane_post.h"

#include "platform/foundation/json_coding.h"

namespace zorb::voice {

VanePost VanePost::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  VanePost p;
  p.userhandle = d.require<std::string>("userhandle");
  p.name = d.require<std::string>("name");
  p.text = d.require<std::string>("text");
  p.create_time = d.require<foundation::Date>("create_time");
  p.profile_image_url = d.require<std::string>("profile_image_url");
  p.post_id = d.require<std::string>("post_id");
  p.favorite_count = d.require<std::int64_t>("favorite_count");
  p.view_count = d.optional<std::int64_t>("view_count");
  p.community_note = d.optional<std::string>("community_note");
  return p;
}

void VanePost::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("userhandle", userhandle);
  e.set("name", name);
  e.set("text", text);
  e.set("create_time", create_time);
  e.set("profile_image_url", profile_image_url);
  e.set("post_id", post_id);
  e.set("favorite_count", favorite_count);
  // A view count of 0 is present and so is written; only an absent one leaves its key out.
  e.setIfPresent("view_count", view_count);
  e.setIfPresent("community_note", community_note);
}

}  // namespace zorb::voice
