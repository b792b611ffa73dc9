/*
 * Reads and writes the users card through one table of JSON keys and members, so decode and encode
 * follow the same list.
 */
#include "app/models/vane_users_card.h"

#include "platform/foundation/decoder.h"
#include "platform/foundation/encoder.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_fields.h"

namespace zorb::models {

namespace {

using foundation::field;

// Keys are spelled out because they do not follow the member names: `createdAt` travels as
// created_at and `users` as vaneusers.
constexpr auto kVaneUsersCardFields = foundation::jsonFields(
    field("id", &VaneUsersCard::id),
    field("cardType", &VaneUsersCard::cardType),
    field("query", &VaneUsersCard::query),
    field("data", &VaneUsersCard::data),
    field("created_at", &VaneUsersCard::createdAt),
    field("vaneusers", &VaneUsersCard::users));

}  // namespace

VaneUsersCard VaneUsersCard::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<VaneUsersCard>(decoder, kVaneUsersCardFields);
}
void VaneUsersCard::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kVaneUsersCardFields);
}

}  // namespace zorb::models
