// ZorbCard: one answer card of a reply (sports, weather, places, finance,
// images, image generation, ...). The card's contents live with the card
// views; the message model keeps its id, type, time and the name of its
// variant.
//
// Plain value. Two cards are equal when their `cardType` texts are equal (the
// transcript redraws a card only when its type changes); hashing feeds the
// type alone, so that equal cards, and the messages holding them, hash alike.
//
//   ZorbCard card{.id = "c1", .cardType = "weather", .variant = "weather_card"};
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "app/models/answer_card_payloads.h"
#include "app/models/date.h"
#include "app/models/hasher.h"

namespace zorb::models {

struct ZorbCard {
  std::string id;
  std::string cardType;
  Date createdAt;
  // The variant's case name, e.g. "sports_card", "image_generation_card".
  std::string variant;
  // The decoded payload of the kinds that reply views read; null for the
  // others. Not part of equality.
  std::shared_ptr<const ZorbCardPayload> payload;

  template <class T>
  const T* payloadAs() const {
    return payload ? std::get_if<T>(payload.get()) : nullptr;
  }

  friend bool operator==(const ZorbCard& a, const ZorbCard& b) { return a.cardType == b.cardType; }
  void hashInto(Hasher& h) const { h.combine(cardType); }
};

}  // namespace zorb::models
