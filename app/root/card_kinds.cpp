#include "app/root/card_kinds.h"

#include <mutex>
#include <utility>

#include "app/cards/card_kind.h"
#include "app/cards/card_parsers.h"
#include "app/cards/kinds/finance/finance_card_kind.h"
#include "app/cards/kinds/places/place_card_kind.h"
#include "app/cards/kinds/sports/views/sports_card_kind.h"
#include "app/cards/kinds/weather/weather_card_kind.h"
#include "app/cards/zorb_card_view.h"
#include "app/conversation/reasoning/social_card_kinds.h"
#include "app/models/image_generation_card.h"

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
  static std::once_flag once;
  std::call_once(once, [] {
    cards::registerCardKind(weather::weatherCardKind());
    cards::registerCardKind(cards::sportsCardKind());
    cards::registerCardKind(cards::financeCardKind());
    cards::registerCardKind(cards::placeCardKind());
    cards::registerCardKind(conversation::vanePostsCardKind());
    cards::registerCardKind(conversation::vaneUsersCardKind());
  });
}

std::shared_ptr<cards::CardViews> makeCardViews(markdown::CardActions usersCard) {
  auto views = std::make_shared<cards::CardViews>();
  views->provide(std::make_shared<markdown::CardActions>(std::move(usersCard)));
  return views;
}

std::vector<cards::CardVariant> cardVariants(const models::ZorbCard& card) { return cards::cardVariants(card); }

}  // namespace zorb::root
