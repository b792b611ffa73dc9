// CardTimeCoding: a card's creation time as a field coding (json_fields.h),
// read and written in the card time form (see card_time.h)
// whatever the decoder's date rule: absent or null reads as none, none
// leaves the key out, a string of another form fails with "Invalid date
// format: <text>".
//
//   codedField<CardTimeCoding>("created_at", &ImagesCard::createdAt)
#pragma once

#include <optional>
#include <string_view>

#include "app/models/card_time.h"
#include "platform/foundation/decoder.h"
#include "platform/foundation/encoder.h"
#include "platform/foundation/json_coding.h"

namespace zorb::models {

struct CardTimeCoding {
  static void read(const foundation::KeyedDecoder& d, std::string_view key, std::optional<Date>& out) {
    out = decodeCardTime(d, key);
  }
  static void write(foundation::KeyedEncoder& e, std::string_view key, const std::optional<Date>& value) {
    if (value) e.set(key, cardTimeText(*value));
  }
};

}  // namespace zorb::models
