/*
 * Maps the posts card to and from JSON through a single field table, which both decode and encode
 * walk, so the two directions cannot drift apart.
 */
#include "app/models/vane_posts_card.h"

#include "platform/foundation/decoder.h"
#include "platform/foundation/encoder.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_fields.h"

namespace zorb::models {

namespace {

using foundation::field;

// A new member needs its row here to be read or written. The key may differ from the member name:
// "vaneposts" fills posts.
constexpr auto kVanePostsCardFields = foundation::jsonFields(
    field("id", &VanePostsCard::id),
    field("cardType", &VanePostsCard::cardType),
    field("query", &VanePostsCard::query),
    field("data", &VanePostsCard::data),
    field("created_at", &VanePostsCard::createdAt),
    field("vaneposts", &VanePostsCard::posts));

}  // namespace

VanePostsCard VanePostsCard::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<VanePostsCard>(decoder, kVanePostsCardFields);
}
void VanePostsCard::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kVanePostsCardFields);
}

}  // namespace zorb::models
