// CardKind: one answer-card kind as the app knows it (its type string, the
// date rule of its payload, how the payload is decoded and encoded, and how
// the card is drawn), registered in one call at start-up. Kinds built above
// this library (weather, sports, finance, ...) hand themselves in this way,
// since the library cannot name their types.
//
// After registration the kind's type string is a known card type
// (zorb_card_kind.h), every card decoder built from the built-in table reads
// its payload (card_payload_coders.h), and ZorbCardView draws it with
// `view` (zorb_card_view.h). Registering is idempotent and may be done from
// any thread, before the decoders and views that should know the kind are
// made; a built-in type string keeps its date rule.
//
//   registerCardKind({.typeString = "recipe_card",
//                     .dates = foundation::DateCoding::kIso8601,
//                     .coder = makeCardPayloadCoder<RecipeCard>(),
//                     .view = [](const models::ZorbCard& card) { return RecipeCardView(card); }});
#pragma once

#include <string>

#include "app/cards/card_payload_coders.h"
#include "app/cards/zorb_card_view.h"
#include "platform/foundation/coding_options.h"

namespace zorb::cards {

struct CardKind {
  std::string typeString;  // "weather_card"
  // The rule for the payload's point-in-time fields.
  foundation::DateCoding dates = foundation::DateCoding::kIso8601;
  // Empty: the payload's coder is the built-in table's.
  CardPayloadCoder coder;
  // Empty: the card shows nothing.
  CardViewBuilder view;
};

void registerCardKind(CardKind kind);

}  // namespace zorb::cards
