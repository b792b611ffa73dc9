// The weather card kind in the answer-card decoder: the answer-card library
// cannot name the weather payload, so the program registers it at start-up
// (before any card parser is made) and every card decoder built from the
// built-in table then reads "weather_card" cards into WeatherCard payloads;
// an app adds their view to its card views, and the card dispatcher
// (ZorbCardView) shows them as WeatherCardViews.
//
// Registering is idempotent and may be done from any thread.
//
//   weather::registerWeatherCardKind();
//   weather::addWeatherCardView(*views);
//   auto card = cards::sharedZorbCardDecoder()->fromJSONString(json, now);
//   const WeatherCard* weather = card->payloadAs<WeatherCard>();
#pragma once

#include "app/cards/card_payload_coders.h"
#include "app/cards/zorb_card_decoder.h"

namespace zorb::cards {
class CardViews;
}

namespace zorb::weather {

inline constexpr const char* kWeatherCardType = "weather_card";

cards::CardPayloadCoder weatherCardPayloadCoder();
void registerWeatherCardKind();
void addWeatherCardView(cards::CardViews& views);

// A decoder with the built-in table and the weather payload, without
// touching the process-wide registry (for tests and screens).
cards::ZorbCardDecoder weatherCardDecoder();

}  // namespace zorb::weather
