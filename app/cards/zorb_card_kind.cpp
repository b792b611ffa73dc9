#include "app/cards/zorb_card_kind.h"

#include <iterator>

namespace zorb::cards {

namespace {

using foundation::DateCoding;

// One entry per case, in the order of the enumeration (checked below).
constexpr ZorbCardKindInfo kKinds[] = {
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
};

// Entry i is case i: zorbCardKindInfo indexes the table by case.
constexpr bool inEnumerationOrder() {
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(inEnumerationOrder(), "kKinds lists the ZorbCardKind cases once each, in enumeration order");

}  // namespace

const ZorbCardKindInfo* zorbCardKind(std::string_view typeString) {
  for (const ZorbCardKindInfo& info : kKinds) {
    if (info.typeString == typeString) return &info;
  }
  return nullptr;
}

const ZorbCardKindInfo& zorbCardKindInfo(ZorbCardKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

}  // namespace zorb::cards
