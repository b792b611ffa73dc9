/*
 * Converts a web page to and from JSON, naming the same five keys by hand in decode and in encode.
 */
#include "app/models/webpage.h"

#include "platform/foundation/json_coding.h"

namespace zorb::models {

Webpage Webpage::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  Webpage w;
  w.url = d.require<std::string>("url");
  w.title = d.optional<std::string>("title");
  w.snippet = d.optional<std::string>("snippet");
  w.favicon_base64 = d.optional<std::string>("favicon_base64");
  w.image = d.optional<std::string>("image");
  return w;
}

void Webpage::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("url", url);
  // An absent optional leaves no key behind, so it is absent again when the page is read back, not
  // an empty string.
  e.setIfPresent("title", title);
  e.setIfPresent("snippet", snippet);
  e.setIfPresent("favicon_base64", favicon_base64);
  e.setIfPresent("image", image);
}

}  // namespace zorb::models
