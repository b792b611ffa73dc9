// ZorbCardView: every answer card of a reply reaches the screen through this
// one view, given the decoded card and the app's card views. It builds the
// view of the card's kind: the images card this library draws itself, every
// other kind through the builder the app's CardViews hold for it; the app
// fills them with the kinds built elsewhere (weather, sports and finance
// above this library, the reply's social-network posts and users cards)
// when it is made. Image-generation and citation cards, and a kind with no
// builder, show nothing.
//
// The dispatcher draws no frame, padding or background of its own; the
// whole card is hidden from accessibility, its view identified as
// "card:<card id>". A content equal to the one shown before (same card id
// and type) keeps the earlier view: the card is not built again. (Comparing types alone would keep showing an earlier card's
// content for a later card of the same type.)
//
// CardViews are filled before the views are built, then only read; building
// happens on the main loop.
//
//   auto views = std::make_shared<CardViews>();
//   views->add("weather_card", [](const models::ZorbCard& c) { return WeatherCardView(c); });
//   Node node = ZorbCardView(card, views);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/models/zorb_card.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

using CardViewBuilder = std::function<ui::Node(const models::ZorbCard& card)>;

// The builders of the card kinds drawn outside this library, by type
// string: one set per app (a builder may reach the app, as the users card
// reaches its window).
class CardViews {
 public:
  // Sets the builder of a card type, replacing any earlier one.
  void add(std::string typeString, CardViewBuilder builder);
  // The builder of `typeString`; empty when none was added.
  CardViewBuilder find(std::string_view typeString) const;

 private:
  std::map<std::string, CardViewBuilder, std::less<>> builders_;
};

// What the dispatcher compares before building again: the card's id and
// type.
struct ZorbCardViewContent {
  models::ZorbCard zorbCard;
  friend bool operator==(const ZorbCardViewContent& a, const ZorbCardViewContent& b) {
    return a.zorbCard.id == b.zorbCard.id && a.zorbCard.cardType == b.zorbCard.cardType;
  }
};

// The view of one card, built without the equality gate; without `views`
// only this library's own kinds show.
ui::Node zorbCardContent(const models::ZorbCard& card, const CardViews* views = nullptr);

ui::Node ZorbCardView(models::ZorbCard zorbCard, std::shared_ptr<const CardViews> views = nullptr);

}  // namespace zorb::cards
