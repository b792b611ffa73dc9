#include "app/cards/zorb_card_kind.h"

#include <array>

namespace zorb::cards {

namespace {

using foundation::DateCoding;

constexpr std::array<ZorbCardKindInfo, 9> kKinds{{
    {ZorbCardKind::sportsCard, "sports_card", "sportsCard", "SportsCard", DateCoding::kIso8601},
    {ZorbCardKind::weatherCard, "weather_card", "weatherCard", "WeatherCard", DateCoding::kIso8601},
    {ZorbCardKind::placeCard, "places_card", "placeCard", "PlaceCard", DateCoding::kIso8601},
    {ZorbCardKind::financeCard, "finance_card", "financeCard", "FinanceCard", DateCoding::kSecondsSinceReferenceDate},
    {ZorbCardKind::imagesCard, "images_card", "imagesCard", "ImagesCard", DateCoding::kSecondsSinceReferenceDate},
    {ZorbCardKind::imageGenerationCard, "image_generation_card", "imageGenerationCard", "ImageGenerationCard",
     DateCoding::kIso8601},
    {ZorbCardKind::vanePostsCard, "vane_posts_card", "vanePostsCard", "VanePostsCard", DateCoding::kIso8601},
    {ZorbCardKind::vaneUsersCard, "vane_users_card", "vaneUsersCard", "VaneUsersCard",
     DateCoding::kSecondsSinceReferenceDate},
    {ZorbCardKind::citationCard, "citation_card", "citationCard", "CitationCard", DateCoding::kSecondsSinceReferenceDate},
}};

}  // namespace

const ZorbCardKindInfo* zorbCardKind(std::string_view typeString) {
  for (const ZorbCardKindInfo& info : kKinds) {
    if (info.typeString == typeString) return &info;
  }
  return nullptr;
}

const ZorbCardKindInfo& zorbCardKindInfo(ZorbCardKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

}  // namespace zorb::cards
