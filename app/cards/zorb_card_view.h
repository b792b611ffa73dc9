// ZorbCardView: every answer card of a reply reaches the screen through this
// one view, given the decoded card alone. It builds the view of the card's
// kind: the images card this library draws itself, every other kind
// through the builder registered for it; the program registers the kinds
// built elsewhere (weather, sports and finance above this library, the reply's
// social-network posts and users cards) at start-up. Image-generation and
// citation cards, and a kind with nothing registered, show nothing.
//
// The dispatcher draws no frame, padding or background of its own; the
// whole card is hidden from accessibility, its view identified as
// "card:<card id>". A content equal to the one shown before (same card id
// and type) keeps the earlier view: the card is not built again. (Comparing types alone would keep showing an earlier card's
// content for a later card of the same type.)
//
// Registration may happen on any thread, before the views are built;
// building happens on the main loop.
//
//   registerCardView("weather_card", [](const models::ZorbCard& c) { return WeatherCardView(c); });
//   Node node = ZorbCardView(card);
#pragma once

#include <functional>
#include <string>

#include "app/models/zorb_card.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

using CardViewBuilder = std::function<ui::Node(const models::ZorbCard& card)>;

// Sets the builder of a card type, replacing any earlier one.
void registerCardView(std::string typeString, CardViewBuilder builder);

// What the dispatcher compares before building again: the card's id and
// type.
struct ZorbCardViewContent {
  models::ZorbCard zorbCard;
  friend bool operator==(const ZorbCardViewContent& a, const ZorbCardViewContent& b) {
    return a.zorbCard.id == b.zorbCard.id && a.zorbCard.cardType == b.zorbCard.cardType;
  }
};

// The view of one card, built without the equality gate.
ui::Node zorbCardContent(const models::ZorbCard& card);

ui::Node ZorbCardView(models::ZorbCard zorbCard);

}  // namespace zorb::cards
