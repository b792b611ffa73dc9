// VanePost: a social-network post as the realtime server sends it in
// "response.search.result" ("vane_posts").
//
// Required keys: "userhandle", "name", "text", "create_time" (a date in the
// decoder's date form: ISO 8601 text for the realtime client), "profile_image_url",
// "post_id", "favorite_count" (integer); optional: "view_count" (integer),
// "community_note". A missing or null required key, or any present value of
// the wrong type, fails the post and the whole event. Encoding writes the
// required keys and the optional ones when present.
//
// Plain value; equality over every field in order.
//
//   auto post = JsonDecoder({.dates = DateCoding::kIso8601}).decode<VanePost>(text);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/date.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::voice {

struct VanePost {
  std::string userhandle;
  std::string name;
  std::string text;
  foundation::Date create_time;
  std::string profile_image_url;
  std::string post_id;
  std::int64_t favorite_count = 0;
  std::optional<std::int64_t> view_count;
  std::optional<std::string> community_note;

  static VanePost decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const VanePost&, const VanePost&) = default;
};

}  // namespace zorb::voice
