// ZorbCardDecoder: turns one answer card's JSON text into a ZorbCard (its
// id, type, creation time and typed payload), and a card back into text.
//
// The card object holds "id", "cardType" and "created_at" (text in the form
// yyyy-MM-ddTHH:mm:ss.SSSSSS, UTC; one trailing "Z" is dropped first;
// absent or null gives `now`) beside the payload's keys; the payload is
// decoded from the same object under its card type's date rule (see
// zorb_card_kind.h). Every failure is an error and keeps nothing:
//  - ZorbCardError (see zorb_card_error.h) for the envelope's own faults:
//    text that is not UTF-8, not a JSON object (too deep nesting included),
//    no string "cardType", an unknown type (logged as a warning), a type
//    whose payload this build cannot decode;
//  - the JSON decoder's error (domain "json", code the kind) for a missing,
//    mistyped or unreadable field, its message naming the key path, the
//    card type and the card id: "keyNotFound at url: ... (citation_card
//    card c1)".
//
// Immutable after construction: one decoder may serve any number of
// threads at once.
//
//   ZorbCardDecoder decoder;
//   Result<models::ZorbCard> card = decoder.fromJSONString(text, models::Date::now(clock));
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/cards/card_payload_coders.h"
#include "app/models/zorb_card.h"
#include "platform/foundation/log_level.h"
#include "platform/runtime/result.h"

namespace zorb::cards {

class ZorbCardDecoder {
 public:
  using Log = std::function<void(std::string_view message, foundation::LogLevel level)>;

  // `log` receives the decoder's log lines; the app log when empty.
  explicit ZorbCardDecoder(CardPayloadCoders coders = CardPayloadCoders::builtIn(), Log log = {});

  Result<models::ZorbCard> fromJSONString(std::string_view text, models::Date now) const;

  // One JSON object: "id", "cardType", "created_at" in the card time form,
  // then the payload's keys (a payload key of the same name replaces the
  // envelope's). Fails for a card whose type or payload has no coder.
  Result<std::string> encode(const models::ZorbCard& card) const;

  const CardPayloadCoders& coders() const { return coders_; }

 private:
  void log(std::string_view message, foundation::LogLevel level) const;

  CardPayloadCoders coders_;
  Log log_;
};

}  // namespace zorb::cards
