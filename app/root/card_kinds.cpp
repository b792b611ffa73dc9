#include "app/root/card_kinds.h"

#include <utility>

#include "app/cards/card_kind.h"
#include "app/cards/card_parsers.h"
#include "app/cards/finance/finance_card_view.h"
#include "app/cards/places/place_card_view.h"
#include "app/cards/sports/data/sports_card.h"
#include "app/cards/sports/views/sports_card_view.h"
#include "app/cards/weather/weather_card_kind.h"
#include "app/cards/zorb_card_view.h"
#include "app/conversation/reasoning/source_rows.h"
#include "app/conversation/reasoning/vane_user_view.h"
#include "app/models/image_generation_card.h"
#include "app/models/vane_posts_card.h"
#include "app/models/vane_user.h"
#include "app/models/vane_users_card.h"

namespace zorb::root {

std::function<Result<backend::ParsedCard>(const std::string& json)> backendCardParser(
    std::function<models::Date()> now) {
  return [decoder = cards::sharedZorbCardDecoder(), now = std::move(now)](
             const std::string& json) -> Result<backend::ParsedCard> {
    Result<models::ZorbCard> card = decoder->fromJSONString(json, now());
    if (!card.ok()) return card.error();
    backend::ParsedCard parsed{.card = std::move(*card)};
    if (const auto* image = parsed.card.payloadAs<models::ImageGenerationCard>()) {
      parsed.isImageGeneration = true;
      if (image->imageChunk) parsed.imageProgress = image->imageChunk->progress;
    }
    return parsed;
  };
}

void registerCardKinds() {
  weather::registerWeatherCardKind();
  cards::registerCardKind({.typeString = cards::kSportsCardType,
                           .dates = foundation::DateCoding::kIso8601,
                           .coder = cards::makeCardPayloadCoder<cards::SportsCard>()});
}

std::shared_ptr<cards::CardViews> makeCardViews(markdown::CardActions usersCard) {
  auto views = std::make_shared<cards::CardViews>();
  weather::addWeatherCardView(*views);
  views->add(cards::kSportsCardType, [](const models::ZorbCard& card) {
    const auto* sports = card.payloadAs<cards::SportsCard>();
    return sports ? cards::SportsCardView(card, *sports) : ui::nodes::EmptyNode();
  });
  views->add("finance_card", [](const models::ZorbCard& card) {
    const auto* finance = card.payloadAs<cards::FinanceCard>();
    return finance ? cards::FinanceCardView(*finance) : ui::nodes::EmptyNode();
  });
  views->add("places_card", [](const models::ZorbCard& card) {
    const auto* places = card.payloadAs<cards::PlaceCard>();
    return places ? cards::PlaceCardView(card, *places) : ui::nodes::EmptyNode();
  });
  // The reply's social-network cards, drawn by the markdown layer below the
  // card library with the sources views' tiles, which load the avatars,
  // banners and badges.
  markdown::SocialTileViews tiles{
      .post = [](const models::Post& post, int lines, double vertical, double horizontal) {
        return conversation::PostView{post, lines, vertical, horizontal}.body();
      },
      .user = [](const models::VaneUser& user, double banner, double avatar) {
        return conversation::VaneUserView{user, banner, avatar}.body();
      }};
  views->add("vane_posts_card", [tiles](const models::ZorbCard& card) {
    const auto* posts = card.payloadAs<models::VanePostsCard>();
    return posts ? markdown::VanePostsCardView(*posts, tiles) : ui::nodes::EmptyNode();
  });
  views->add("vane_users_card", [usersCard = std::move(usersCard), tiles](const models::ZorbCard& card) {
    const auto* users = card.payloadAs<models::VaneUsersCard>();
    return users ? markdown::VaneUsersCardView(*users, usersCard, tiles) : ui::nodes::EmptyNode();
  });
  return views;
}

}  // namespace zorb::root
