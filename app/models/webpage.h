// Webpage: a web page in the voice side's form, read from the "web_results"
// of a realtime voice event and kept on voice messages.
//
// Plain value; equality over all five fields (absent equals only absent);
// hashing feeds the url, then each optional's presence and text. JSON keys
// are the field names; only "url" is required, and absent fields are not
// written.
//
//   auto page = JsonDecoder().decode<Webpage>(R"({"url":"https://a.example"})");
#pragma once

#include <optional>
#include <string>

#include "app/models/hasher.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct Webpage {
  std::string url;
  std::optional<std::string> title;
  std::optional<std::string> snippet;
  std::optional<std::string> favicon_base64;
  std::optional<std::string> image;

  static Webpage decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const Webpage&, const Webpage&) = default;
  void hashInto(Hasher& h) const {
    h.combine(url);
    h.combine(title);
    h.combine(snippet);
    h.combine(favicon_base64);
    h.combine(image);
  }
};

}  // namespace zorb::models
