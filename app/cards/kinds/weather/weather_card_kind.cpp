/*
 * Ties the weather payload and its view to the app's card machinery. The kind and the standalone
 * decoder take their coder from the same function, so both decode a payload alike, while the
 * variants name the card's controls by the identifiers the view puts on them.
 */
#include "app/cards/kinds/weather/weather_card_kind.h"

#include <string>
#include <vector>

#include "app/cards/kinds/weather/weather_card.h"
#include "app/cards/kinds/weather/weather_card_view.h"
#include "app/cards/kinds/weather/weather_unit_store.h"

namespace zorb::weather {

namespace {

// The card in each unit, collapsed and expanded; the unit is the stored
// choice (absent: Fahrenheit) that the card's switch flips and names.
std::vector<cards::CardVariant> weatherVariants(const models::ZorbCard&) {
  // Must stay equal to the identifier set on the chevron in the card view.
  const std::vector<std::string> chevron{"weather.chevron"};
  auto unit = [](bool fahrenheit) {
    // "Fahrenheit" is also the switch's accessibility label while that unit is on, so the header
    // and this setting have to change together.
    return cards::CardSetting{.key = WeatherUnitStore::kKey, .value = fahrenheit, .toggle = "weather.unit", .onLabel = "Fahrenheit"};
  };
  return {{"-fahrenheit", unit(true), {}, {}},
          {"-fahrenheit-expanded", unit(true), chevron, chevron},
          {"-celsius", unit(false), {}, {}},
          {"-celsius-expanded", unit(false), chevron, chevron}};
}

}  // namespace

cards::CardPayloadCoder weatherCardPayloadCoder() { return cards::makeCardPayloadCoder<WeatherCard>(); }

cards::CardKind weatherCardKind() {
  return {.typeString = kWeatherCardType,
          .dates = foundation::DateCoding::kIso8601,
          .coder = weatherCardPayloadCoder(),
          .view = [](const models::ZorbCard& card) { return WeatherCardView(card); },
          .variants = weatherVariants};
}

cards::ZorbCardDecoder weatherCardDecoder() {
  cards::CardPayloadCoders coders = cards::CardPayloadCoders::builtIn();
  coders.add(kWeatherCardType, weatherCardPayloadCoder());
  return cards::ZorbCardDecoder(std::move(coders));
}

}  // namespace zorb::weather
