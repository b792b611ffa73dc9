/*
 * Reads and writes a cited source's card through one field table shared by decode and encode, so
 * both use the same keys.
 */
#include "app/models/citation_card.h"

#include "platform/foundation/decoder.h"
#include "platform/foundation/encoder.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_fields.h"

namespace zorb::models {

namespace {

using foundation::field;

// The url is an ordinary string field: no check of its form happens on reading or writing.
constexpr auto kCitationCardFields = foundation::jsonFields(
    field("id", &CitationCard::id),
    field("cardType", &CitationCard::cardType),
    field("url", &CitationCard::url));

}  // namespace

CitationCard CitationCard::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<CitationCard>(decoder, kCitationCardFields);
}
void CitationCard::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kCitationCardFields);
}

}  // namespace zorb::models
