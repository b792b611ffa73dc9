// CardPayloadCoders: for each card type string, how its payload is decoded
// from the card object and encoded back into it.
//
// The built-in table holds the payloads of this library and of the models
// (citation, image generation, image search, posts, users), plus those of
// the card kinds built above this library (sports, weather, places,
// finance) that the app registered (registerCardKind, card_kind.h): this library
// cannot name their types, so their folders hand their coders in at
// start-up. A known card type without a coder decodes to a missingPayload
// error naming the payload.
//
// Built once, then read-only: a const table may be read from any thread.
// Registration may happen on any thread; tables built before it lack the
// registered kind.
//
//   registerCardKind(weather::weatherCardKind());  // at start-up
//   CardPayloadCoders coders = CardPayloadCoders::builtIn();
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/models/zorb_card.h"
#include "platform/foundation/decoder.h"
#include "platform/foundation/encoder.h"
#include "platform/foundation/json_coding.h"

namespace zorb::cards {

struct CardPayloadCoder {
  // Reads the payload from the card object; null once the run has failed.
  std::function<std::shared_ptr<const models::ZorbCardPayload>(const foundation::Decoder&)> decode;
  // Writes the payload's keys into the object at the encoder's position.
  std::function<void(const models::ZorbCardPayload&, foundation::Encoder&)> encode;
};

// The coder of a payload type T with `static T decode(const Decoder&)` and
// `void encode(Encoder&) const`.
template <class T>
CardPayloadCoder makeCardPayloadCoder() {
  return {[](const foundation::Decoder& decoder) -> std::shared_ptr<const models::ZorbCardPayload> {
            T value = decoder.decode<T>();
            if (decoder.failed()) return nullptr;
            return models::makeCardPayload(std::move(value));
          },
          [](const models::ZorbCardPayload& payload, foundation::Encoder& encoder) {
            if (const T* value = std::any_cast<T>(&payload)) {
              encoder.encode(*value);
            } else {
              encoder.fail(foundation::CodingErrorKind::kInvalidValue, "Payload of another card type");
            }
          }};
}

class CardPayloadCoders {
 public:
  static CardPayloadCoders builtIn();

  // Sets the coder of a card type, replacing any earlier one.
  CardPayloadCoders& add(std::string typeString, CardPayloadCoder coder);
  template <class T>
  CardPayloadCoders& add(std::string typeString) {
    return add(std::move(typeString), makeCardPayloadCoder<T>());
  }

  // The coder of a type string, or null.
  const CardPayloadCoder* find(std::string_view typeString) const;

 private:
  std::map<std::string, CardPayloadCoder, std::less<>> coders_;
};

// Adds (or replaces) the coder of a card type in every built-in table made
// from now on, the shared decoder's included (card_parsers.h).
void registerCardPayloadCoder(std::string typeString, CardPayloadCoder coder);
// Counts the registrations so far; a cached table older than the count is
// stale.
int cardPayloadRegistrations();

}  // namespace zorb::cards
