// The answer-card parser as the backend's conversion of stored replies
// takes it: the shared card decoder, with image-generation cards and their
// progress marked so the conversion keeps one such card per id.
//
// The parser may be called from any thread as long as `now` may.
//
//   hooks.parseCard = backendCardParser([loop] { return models::Date::now(loop->clock()); });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/backend/streams/response_conversion.h"
#include "app/cards/card_variant.h"
#include "app/markdown/content/social_network_cards.h"

namespace zorb::cards {
class CardViews;
}

namespace zorb::root {

std::function<Result<backend::ParsedCard>(const std::string& json)> backendCardParser(
    std::function<models::Date()> now);

// Registers the app's card kinds (card_kind.h), one line a kind: their
// payload decoders, views and the looks a person reaches by tapping them;
// the program's, the same for every app: an app calls this when it is made,
// before any card parser is made, and a later call changes nothing.
void registerCardKinds();

// An app's views of those kinds. `usersCard` is what a tap on a user of the
// social-network users card opens (nothing when unset).
std::shared_ptr<cards::CardViews> makeCardViews(markdown::CardActions usersCard = {});

// The looks of a card that a person reaches by tapping it, as its kind
// lists them, the card as it first shows first; for a driver that draws
// every one.
std::vector<cards::CardVariant> cardVariants(const models::ZorbCard& card);

}  // namespace zorb::root
