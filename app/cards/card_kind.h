// CardKind: one answer-card kind as the program knows it (its type string,
// the date rule of its payload and how the payload is decoded and encoded),
// registered in one call at start-up. Kinds built above this library
// (weather, sports, finance, ...) hand themselves in this way, since the
// library cannot name their types; how such a card is drawn each app adds
// to its own CardViews (zorb_card_view.h).
//
// After registration the kind's type string is a known card type
// (zorb_card_kind.h) and every card decoder built from the built-in table
// reads its payload (card_payload_coders.h). The registered kinds are the
// program's, the same for every app: registering is idempotent and may be
// done from any thread, before the decoders that should know the kind are
// made; a built-in type string keeps its date rule.
//
//   registerCardKind({.typeString = "recipe_card",
//                     .dates = foundation::DateCoding::kIso8601,
//                     .coder = makeCardPayloadCoder<RecipeCard>()});
//   views->add("recipe_card", [](const models::ZorbCard& card) { return RecipeCardView(card); });
#pragma once

#include <string>

#include "app/cards/card_payload_coders.h"
#include "platform/foundation/coding_options.h"

namespace zorb::cards {

struct CardKind {
  std::string typeString;  // "weather_card"
  // The rule for the payload's point-in-time fields.
  foundation::DateCoding dates = foundation::DateCoding::kIso8601;
  // Empty: the payload's coder is the built-in table's.
  CardPayloadCoder coder;
};

void registerCardKind(CardKind kind);

}  // namespace zorb::cards
