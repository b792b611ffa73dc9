// The card parser handed to the layers below as a hook (the conversation
// store's streamed chunks, chat::ChatStoreServices::parseCard; the backend's
// conversion of stored replies wraps the same parser). It decodes with one
// shared ZorbCardDecoder and stamps cards that carry no creation time with
// `now()`.
//
// The parser may be called from any thread as long as `now` may.
//
//   services.parseCard = storeCardParser(sharedZorbCardDecoder(), [loop] { return Date::now(loop->clock()); });
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/cards/zorb_card_decoder.h"

namespace zorb::cards {

// A decoder with the built-in payload table (registered kinds included),
// made on first use and made again after a registration.
std::shared_ptr<const ZorbCardDecoder> sharedZorbCardDecoder();

std::function<Result<models::ZorbCard>(const std::string& json)> storeCardParser(
    std::shared_ptr<const ZorbCardDecoder> decoder, std::function<models::Date()> now);

}  // namespace zorb::cards
