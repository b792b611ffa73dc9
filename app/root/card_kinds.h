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

namespace zorb::root {

std::function<Result<backend::ParsedCard>(const std::string& json)> backendCardParser(
    std::function<models::Date()> now);

// Hands the card kinds built outside the answer-card library (their payload
// decoders and views) to it; the program calls this once at start-up,
// before any card parser is made.
void registerCardKinds();

}  // namespace zorb::root
