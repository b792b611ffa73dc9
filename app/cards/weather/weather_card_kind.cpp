/*
 * Ties the weather card's type string to its payload coder, date rule and view, either in shared
 * tables or in one decoder's own.
 */
#include "app/cards/weather/weather_card_kind.h"

#include "app/cards/card_kind.h"
#include "app/cards/weather/weather_card.h"
#include "app/cards/weather/weather_card_view.h"
#include "app/cards/zorb_card_view.h"

namespace zorb::weather {

cards::CardPayloadCoder weatherCardPayloadCoder() { return cards::makeCardPayloadCoder<WeatherCard>(); }

void registerWeatherCardKind() {
  // zorbCardKind searches its built-in table first, and that lists this type with the same ISO
  // 8601 rule, so a date rule changed only here would not reach ZorbCardDecoder.
  cards::registerCardKind(
      {.typeString = kWeatherCardType, .dates = foundation::DateCoding::kIso8601, .coder = weatherCardPayloadCoder()});
}

void addWeatherCardView(cards::CardViews& views) {
  views.add(kWeatherCardType, [](const models::ZorbCard& card) { return WeatherCardView(card); });
}

cards::ZorbCardDecoder weatherCardDecoder() {
  cards::CardPayloadCoders coders = cards::CardPayloadCoders::builtIn();
  coders.add(kWeatherCardType, weatherCardPayloadCoder());
  return cards::ZorbCardDecoder(std::move(coders));
}

}  // namespace zorb::weather
