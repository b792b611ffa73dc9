// ZorbCardView: every answer card of a reply reaches the screen through this
// one view, given the decoded card and the app's card views. It builds the
// view of the card's kind: the images card this library draws itself, every
// other kind through the builder its registered descriptor holds
// (card_kind.h: weather, sports, places, finance, the reply's social-network
// posts and users cards), unless the app's CardViews hold one of their own
// for its type. Image-generation and citation cards, a kind with no
// builder, and every kind but this library's own when no CardViews are
// given, show nothing.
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
//   views->provide(linkActions);  // what the builders that open links read
//   Node node = ZorbCardView(card, views);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <utility>
#include <vector>

#include "app/cards/card_kind.h"
#include "app/models/zorb_card.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

// One app's card views: the environment objects its cards' builders read
// (what a tap on a card opens in this app's window), and any builder of its
// own that takes the place of a kind's registered one.
class CardViews {
 public:
  // Sets the builder of a card type, replacing any earlier one.
  void add(std::string typeString, CardViewBuilder builder);
  // The builder of `typeString`: the one added here, else the registered
  // kind's; empty when there is neither.
  CardViewBuilder find(std::string_view typeString) const;

  // Puts `object` into the environment of every card these views build.
  template <class T>
  void provide(std::shared_ptr<T> object) {
    environment_.push_back([object = std::move(object)](ui::Node node) { return node.environmentObject(object); });
  }
  // `node` with the objects provided.
  ui::Node withEnvironment(ui::Node node) const;

 private:
  std::map<std::string, CardViewBuilder, std::less<>> builders_;
  std::vector<std::function<ui::Node(ui::Node)>> environment_;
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
