// The weather card kind: "weather_card" cards decode into WeatherCard
// payloads under the ISO 8601 date rule and show as WeatherCardViews; a
// person reaches each card in both units (the unit switch, stored in the
// app's settings), collapsed and expanded (the chevron).
//
// The app registers the kind as it is made (card_kind.h); tests and
// screens that decode weather cards without the registry take
// weatherCardDecoder().
//
//   cards::registerCardKind(weather::weatherCardKind());
//   auto card = cards::sharedZorbCardDecoder()->fromJSONString(json, now);
//   const WeatherCard* weather = card->payloadAs<WeatherCard>();
#pragma once

#include "app/cards/card_kind.h"
#include "app/cards/card_payload_coders.h"
#include "app/cards/zorb_card_decoder.h"

namespace zorb::weather {

inline constexpr const char* kWeatherCardType = "weather_card";

cards::CardPayloadCoder weatherCardPayloadCoder();
cards::CardKind weatherCardKind();

// A decoder with the built-in table and the weather payload, without
// touching the process-wide registry (for tests and screens).
cards::ZorbCardDecoder weatherCardDecoder();

}  // namespace zorb::weather
