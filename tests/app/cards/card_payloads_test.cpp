#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "app/cards/kinds/places/place_card.h"
#include "app/cards/stock_chart_entity.h"
#include "app/models/image_generation_card.h"
#include "app/models/vane_posts_card.h"
#include "app/models/vane_user.h"
#include "platform/foundation/json_decoder.h"

namespace zorb::cards {
namespace {

using foundation::DateCoding;
using foundation::JsonDecoder;

template <class T>
Result<T> decodeIso(const std::string& json) {
  return JsonDecoder({.dates = DateCoding::kIso8601}).decode<T>(json);
}

Place placeAt(double lat, double lon) {
  Place p;
  p.coordinates = PlaceCoordinates{lat, lon};
  return p;
}

TEST(CardPayloadsTest, ImageGenerationChunksKeepWhatTheServerSent) {
  auto bare = decodeIso<models::ImageGenerationCard>(R"({"id":"g","cardType":"image_generation_card"})");
  ASSERT_TRUE(bare.ok());
  EXPECT_FALSE(bare->query || bare->data || bare->createdAt || bare->imageChunk);
  auto empty = decodeIso<models::ImageGenerationCard>(R"({"id":"g","cardType":"c","image_chunk":{}})");
  ASSERT_TRUE(empty.ok() && empty->imageChunk);
  EXPECT_EQ(*empty->imageChunk, models::ImageGenerationChunk{});
  auto null = decodeIso<models::ImageGenerationCard>(R"({"id":"g","cardType":"c","image_chunk":null})");
  EXPECT_FALSE(null->imageChunk);
  auto whole = decodeIso<models::ImageGenerationCard>(R"({"id":"g","cardType":"c","image_chunk":{"progress":42}})");
  EXPECT_EQ(whole->imageChunk->progress, 42.0) << "a percentage, not a fraction";
}

TEST(CardPayloadsTest, SocialCardsCompareByValueAndUsersHashById) {
  auto withEmpty = decodeIso<models::VanePostsCard>(R"({"id":"p","cardType":"c","vaneposts":[]})");
  auto withNone = decodeIso<models::VanePostsCard>(R"({"id":"p","cardType":"c"})");
  ASSERT_TRUE(withEmpty->posts);
  EXPECT_NE(*withEmpty, *withNone) << "an empty list is not an absent one";
  auto affiliated = decodeIso<models::VaneUser>(R"({"id":"1","name":"A","username":"a","verified":false,"affiliation":{}})");
  ASSERT_TRUE(affiliated->affiliation);
  EXPECT_FALSE(affiliated->affiliation->description || affiliated->affiliation->badgeUrl);
  models::VaneUser renamed = *affiliated;
  renamed.name = "B";
  EXPECT_NE(renamed, *affiliated);
  models::Hasher a, b;
  renamed.hashInto(a);
  affiliated->hashInto(b);
  EXPECT_EQ(a.finalize(), b.finalize());
}

TEST(CardPayloadsTest, PriceLevelsAndFeatureRows) {
  static const struct {
    const char* level;
    std::optional<int> symbols;
  } levels[] = {
      {"PRICE_LEVEL_INEXPENSIVE", 1}, {"PRICE_LEVEL_MODERATE", 2},     {"PRICE_LEVEL_EXPENSIVE", 3},
      {"PRICE_LEVEL_VERY_EXPENSIVE", 4}, {"PRICE_LEVEL_FREE", std::nullopt}, {"price_level_moderate", std::nullopt},
  };
  for (const auto& c : levels) {
    Place p;
    p.priceLevel = c.level;
    EXPECT_EQ(p.priceLevelInt(), c.symbols) << c.level;
  }
  EXPECT_EQ(Place{}.priceLevelInt(), std::nullopt);

  Place full;
  full.openingHours = PlaceOpeningHours{.openNow = true};
  full.rating = 4.5;
  full.priceLevel = "PRICE_LEVEL_VERY_EXPENSIVE";
  std::vector<PlaceFeature> rows = full.features();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<PlaceOpeningHours>(rows[0].content));
  EXPECT_EQ(std::get<PlaceFeature::Rating>(rows[1].content).value, 4.5);
  EXPECT_EQ(std::get<PlaceFeature::PriceLevel>(rows[2].content).symbols, 4);
  EXPECT_NE(rows[0].id, full.features()[0].id) << "fresh identities on every call";
  EXPECT_EQ(rows[0].id.size(), 36u);
  full.openingHours.reset();
  full.rating = 0;
  rows = full.features();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<PlaceFeature::Rating>(rows[0].content)) << "a rating of 0 still has a row";
  EXPECT_TRUE(Place{}.features().empty());
}

TEST(CardPayloadsTest, PinsAndRegionCoverThePlacesWithCoordinates) {
  static const struct {
    std::vector<Place> places;
    PlacesRegion region;
  } cases[] = {
      {{}, {0, 0, 0.02, 0.02}},
      {{placeAt(48.85, 2.35)}, {48.85, 2.35, 0.02, 0.02}},
      {{placeAt(10, -5), Place{}, placeAt(20, 5)}, {15, 0, 10.02, 10.02}},
  };
  for (const auto& c : cases) {
    PlacesRegion r = placesRegion(c.places, 0.01);
    EXPECT_NEAR(r.centerLatitude, c.region.centerLatitude, 1e-9);
    EXPECT_NEAR(r.centerLongitude, c.region.centerLongitude, 1e-9);
    EXPECT_NEAR(r.latitudeSpan, c.region.latitudeSpan, 1e-9);
    EXPECT_NEAR(r.longitudeSpan, c.region.longitudeSpan, 1e-9);
  }
  std::vector<PlaceAnnotation> pins = placeAnnotations(cases[2].places);
  ASSERT_EQ(pins.size(), 2u) << "the place without coordinates gets no pin";
  EXPECT_EQ(pins[1].place.coordinates->latitude, 20);
  EXPECT_NE(pins[0].id, pins[1].id);
}

TEST(CardPayloadsTest, PlacesAreIdentifiedByIdAlone) {
  Place a, b;
  EXPECT_EQ(a, b) << "two places without an id are equal";
  a.id = "x";
  EXPECT_NE(a, b);
  b.id = "x";
  b.displayName.text = "other";
  EXPECT_EQ(a, b);
  auto only = decodeIso<PlaceCard>(R"({"locs":[{"display_name":{"text":"a"},"coordinates":null}]})");
  ASSERT_TRUE(only.ok());
  EXPECT_FALSE(only->places[0].coordinates);
  auto timed = decodeIso<PlaceCard>(R"({"locs":[{"display_name":{"text":"a"},"opening_hours":{"next_close_time":"2025-03-04T20:00:00+01:00"}}]})");
  ASSERT_TRUE(timed.ok()) << timed.error().describe();
  EXPECT_EQ(timed->places[0].openingHours->nextCloseTime->timeIntervalSince1970(), 1741114800);
}

TEST(CardPayloadsTest, SelectedStocksComeFirstInTheirOrder) {
  std::vector<StockChartEntity> entities;
  for (int i = 0; i < 5; ++i) entities.push_back({.symbol = "S" + std::to_string(i), .isSelected = i == 1 || i == 3});
  std::vector<std::string> order;
  for (const auto& e : StockChartEntity::selectedFirst(entities)) order.push_back(e.id());
  EXPECT_EQ(order, (std::vector<std::string>{"S1", "S3", "S0", "S2", "S4"}));
  EXPECT_FALSE(StockChartEntity::noneSelected(entities));
  EXPECT_TRUE(StockChartEntity::noneSelected({}));
  EXPECT_TRUE(StockChartEntity::selectedFirst({}).empty());
}

}  // namespace
}  // namespace zorb::cards
