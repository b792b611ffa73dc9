// WeatherCardView: one weather answer card over its animated sky: a header
// (the presented day's temperature with a Fahrenheit/Celsius switch, the
// place and the local time the card was made, a chevron), the hour strip
// and the day list, which a tap on the card expands or collapses.
//
// The unit comes from the WeatherUnitStore environment object (a
// process-wide in-memory one when none is set); the current instant from
// `weatherNowKey`. The sky shows the moment the card was made: the share
// of daylight elapsed at the card's place (0.7 for an invalid coordinate).
// A card without forecast days shows its header with the current
// temperature, no rows, and the clear sky.
//
// Built on the main loop.
//
//   Node card = WeatherCardView(zorbCard, *zorbCard.payloadAs<WeatherCard>());
#pragma once

#include "app/cards/kinds/weather/weather_card.h"
#include "app/models/zorb_card.h"
#include "platform/ui/declarative/node.h"

namespace zorb::weather {

ui::Node WeatherCardView(models::ZorbCard zorbCard, WeatherCard weatherCard);
// The card's own payload; nothing for a card without a weather payload.
ui::Node WeatherCardView(const models::ZorbCard& zorbCard);

// The scene time of a card made at `createdAt` at the card's place: 0
// before sunrise, 1 after sunset, the share of daylight in between; 0.7
// when the coordinate is not valid.
double weatherSceneTime(Date createdAt, double latitude, double longitude);

}  // namespace zorb::weather
