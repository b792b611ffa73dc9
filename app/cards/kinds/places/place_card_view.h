// PlaceCardView: the places answer card: a 400-point map with a pin for
// each place that has coordinates and, floating over its bottom, a paged
// strip with a row for every place. The strip and the pins share one
// selection: a swipe that rests on a row, or a tap on a pin, selects that
// place; the camera then moves to it (0.006 degrees each way) and every
// other pin shrinks to a small red dot without its glyph. Tapping a row
// opens the place in the maps app. Places are the same place when their
// ids are equal (all places without an id are one place).
//
// The camera starts on the box around the pinned places, widened by 0.01
// degrees on every side.
//
// Declarative nodes; built and run on the main loop.
//
//   Node card = PlaceCardView(zorbCard, *zorbCard.payloadAs<PlaceCard>());
#pragma once

#include <optional>
#include <string>

#include "app/cards/kinds/places/place_card.h"
#include "app/cards/kinds/places/place_row_view.h"
#include "app/models/zorb_card.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

// Starting points of a card's pictures; the app shows cards with the
// defaults.
struct PlaceCardViewOptions {
  PlaceRowOptions row;
  // The place at this index of the card starts selected, as if swiped to.
  std::optional<std::size_t> initialSelection;
};

ui::Node PlaceCardView(models::ZorbCard zorbCard, PlaceCard placeCard, PlaceCardViewOptions options = {});

}  // namespace zorb::cards
