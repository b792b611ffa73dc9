// CitationCard: the payload of the answer card of one cited source
// ("citation_card"). Decodes from the whole card object and encodes into
// one object of the same shape.
//
// Plain value; any thread.
//
//   Result<CitationCard> c = foundation::JsonDecoder().decode<CitationCard>(
//       R"({"id":"c1","cardType":"citation_card","url":"https://example.com"})");
#pragma once

#include <string>

#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct CitationCard {
  std::string id;
  std::string cardType;
  // The source's address as the card holds it; not checked.
  std::string url;
  friend bool operator==(const CitationCard&, const CitationCard&) = default;
  static CitationCard decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::models
