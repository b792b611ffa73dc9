// The answer-card parser as the backend's conversion of stored replies
// takes it: the shared card decoder, with image-generation cards and their
// progress marked so the conversion keeps one such card per id.
//
// The parser may be called from any thread as long as `now` may.
//
//   hooks.parseCard = backendCardParser([loop] { return models::Date::now(loop->clock()); });
#pragma once

#include <functional>
#include <string>

#include "api/backend/streams/response_conversion.h"
#include "app/markdown/content/social_network_cards.h"

namespace zorb::root {

std::function<Result<backend::ParsedCard>(const std::string& json)> backendCardParser(
    std::function<models::Date()> now);

// Hands the card kinds built outside the answer-card library (their payload
// decoders and views) to it; the app calls this when it is made, before any
// card parser is made. `usersCard` is what a tap on a user of the
// social-network users card opens (nothing when unset); a later call
// replaces it.
void registerCardKinds(markdown::CardActions usersCard = {});

}  // namespace zorb::root
