// ZorbCard: one answer card of a reply (sports, weather, places, finance,
// images, image generation, ...): its id, type, creation time, the name of
// its variant and its decoded payload.
//
// The payload is immutable and type-erased: the card decoders (app/cards and
// the card kinds above it) put their payload types in, and views read them
// back with `payloadAs<T>()`, so the message model needs none of those types.
// Each payload type has a header of its own, in its kind's folder (the
// payloads the reply views below the card library read are here: citation,
// image generation, social-network posts and users), so that a change to
// one payload rebuilds only what reads it.
//
// Plain value. Two cards are equal when their `cardType` texts are equal (the
// transcript redraws a card only when its type changes); hashing feeds the
// type alone, so that equal cards, and the messages holding them, hash alike.
//
//   ZorbCard card{.id = "c1", .cardType = "citation_card", .variant = "citation_card",
//                 .payload = makeCardPayload(CitationCard{"c1", "citation_card", "https://example.com"})};
//   if (const CitationCard* c = card.payloadAs<CitationCard>()) show(c->url);
#pragma once

#include <any>
#include <memory>
#include <string>
#include <utility>

#include "app/models/date.h"
#include "app/models/hasher.h"

namespace zorb::models {

// A decoded payload of any card kind; shared, never changed after it is made.
using ZorbCardPayload = std::any;

inline std::shared_ptr<const ZorbCardPayload> makeCardPayload(ZorbCardPayload payload) {
  return std::make_shared<const ZorbCardPayload>(std::move(payload));
}
template <class T>
std::shared_ptr<const ZorbCardPayload> makeCardPayload(T payload) {
  return std::make_shared<const ZorbCardPayload>(std::in_place_type<T>, std::move(payload));
}

struct ZorbCard {
  std::string id;
  std::string cardType;
  Date createdAt;
  // The card type string that selected the payload, e.g. "sports_card".
  std::string variant;
  // The decoded payload; null for a card built without one. Not part of
  // equality.
  std::shared_ptr<const ZorbCardPayload> payload;

  // The payload when it is a T, else null.
  template <class T>
  const T* payloadAs() const {
    return payload ? std::any_cast<T>(payload.get()) : nullptr;
  }

  friend bool operator==(const ZorbCard& a, const ZorbCard& b) { return a.cardType == b.cardType; }
  void hashInto(Hasher& h) const { h.combine(cardType); }
};

}  // namespace zorb::models
