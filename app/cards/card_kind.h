// CardKind: everything the app knows of one answer-card kind, in one
// descriptor: its type string, the date rule of its payload, how the
// payload is decoded (and encoded, where it can be), how a card of the kind
// shows, and the looks a person reaches by tapping it. A kind is its own
// folder under app/cards/kinds (which the build adds, and links into the
// app, by listing that folder) plus one registration line in the app's
// list of kinds (app/root/card_kinds.cpp), which the app runs once as it is
// made, before any card parser is made.
//
// After registration the type string is a known card type
// (zorb_card_kind.h), every card decoder built from the built-in table
// reads its payload (card_payload_coders.h), and the card dispatcher of an
// app (ZorbCardView with the app's CardViews) builds its view. The
// registered kinds are the program's, the same for every app: a second
// registration of a type string replaces the first; a built-in type string
// keeps its date rule. Registration may happen on any thread.
//
// Adding a kind, say recipes in app/cards/kinds/recipes:
//
//   // CMakeLists.txt: the kind's library.
//   zorb_library(app_cards_kinds_recipes
//     SOURCES recipe_card.cpp recipe_card_view.cpp recipe_card_kind.cpp
//     PUBLIC_DEPS app_cards)
//   // recipe_card.h: the payload, with `static RecipeCard decode(const
//   // foundation::Decoder&)` and `void encode(foundation::Encoder&) const`.
//   // recipe_card_kind.cpp:
//   cards::CardKind recipeCardKind() {
//     return {.typeString = "recipe_card",
//             .dates = foundation::DateCoding::kIso8601,
//             .coder = cards::makeCardPayloadCoder<RecipeCard>(),
//             .view = [](const models::ZorbCard& card) { return RecipeCardView(card); },
//             .variants = [](const models::ZorbCard&) {
//               return std::vector<cards::CardVariant>{{}, {.suffix = "-open", .taps = {"recipe.steps"}}};
//             }};
//   }
//   // app/root/card_kinds.cpp, in registerCardKinds:
//   cards::registerCardKind(recipes::recipeCardKind());
//
// and its tests in tests/app/cards/kinds/recipes, with a CMakeLists.txt of
// their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/cards/card_payload_coders.h"
#include "app/cards/card_variant.h"
#include "app/models/zorb_card.h"
#include "platform/foundation/coding_options.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

// Builds the view of one card; on the main loop. What it needs of the app
// (a window to open links in, the shared caches) it reads from the
// environment objects the app's card views provide (zorb_card_view.h).
using CardViewBuilder = std::function<ui::Node(const models::ZorbCard& card)>;

struct CardKind {
  std::string typeString;  // "weather_card"
  // The rule for the payload's point-in-time fields.
  foundation::DateCoding dates = foundation::DateCoding::kIso8601;
  // Empty: the payload's coder is the built-in table's.
  CardPayloadCoder coder;
  // Empty: the card shows nothing (or what this library draws itself).
  CardViewBuilder view;
  // The looks of a card worth drawing, the card as it first shows first;
  // empty: that look alone.
  std::function<std::vector<CardVariant>(const models::ZorbCard& card)> variants;
};

void registerCardKind(CardKind kind);

// The descriptor registered for `typeString`, or null. Any thread; the
// descriptor stays valid while it is held, a later registration of the
// same type string notwithstanding.
std::shared_ptr<const CardKind> registeredCardKind(std::string_view typeString);

// The looks of `card` as its kind lists them; the card as it first shows
// alone for a kind that lists none or is not registered.
std::vector<CardVariant> cardVariants(const models::ZorbCard& card);

}  // namespace zorb::cards
