// PlaceRowView: one place of a places card: its name on one line, its
// address on at most two lines at half strength, and the feature row
// (PlaceFeaturesView): whether it is open and until when ("Open until 9pm",
// "Open" in green; "Closed until monday 9am", "Closed" in red), its star
// rating with the number of ratings, and its price level as four "$" of
// which as many are at full strength as the level says. Items are
// separated by small dots. On a thick backdrop, clipped to a rounded
// rectangle with the answer-card border.
//
// No state, no actions: the places card decides what a press does. The
// texts are derived at each evaluation from the place and the current time.
//
// Declarative nodes; built on the main loop. The text functions are pure.
//
//   Node row = PlaceRowView(place);
#pragma once

#include <optional>
#include <string>

#include "app/cards/kinds/places/place_card.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::cards {

// "Open until <hour>" or "Closed until <hour>" with the first word coloured
// (green or red); the hour label is empty when the time is absent.
ui::AttributedString openingHoursLabel(bool isOpen, const PlaceOpeningHours& hours, models::Date now,
                                       const foundation::FormatLocale& locale);
// The hours item's text; none when openness is unknown or an open place's
// closing time has passed.
std::optional<ui::AttributedString> openingHoursText(const PlaceOpeningHours& hours, models::Date now,
                                                     const foundation::FormatLocale& locale);
// The rating with one decimal and a full stop, whatever the locale.
std::string ratingText(double rating);

// `now` and `locale` fix the clock and the formats (pictures and tests); the
// app passes none and gets the current ones.
struct PlaceRowOptions {
  std::optional<models::Date> now;
  foundation::FormatLocale locale = foundation::FormatLocale::current();
};

ui::Node PlaceFeaturesView(const Place& place, std::vector<PlaceFeature> placeFeatures, PlaceRowOptions options = {});
ui::Node PlaceRowView(Place place, PlaceRowOptions options = {});

}  // namespace zorb::cards
