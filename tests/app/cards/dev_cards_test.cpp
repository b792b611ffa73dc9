// The development backend's answer cards through the app's parser: the
// streamed chunks and the stored reply give the same cards, and a malformed
// card is dropped alone with an error naming its type, id, key path and
// reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cards/card_parsers.h"
#include "app/cards/images_card.h"
#include "app/cards/kinds/finance/finance_card.h"
#include "app/cards/kinds/finance/finance_card_kind.h"
#include "app/cards/kinds/places/place_card.h"
#include "app/cards/kinds/places/place_card_kind.h"
#include "tools/devbackend/scripted_assistant.h"
#include "zorb_api/chat.pb.h"

namespace zorb::cards {
namespace {

// The kinds of the development backend's cards that the app registers.
[[maybe_unused]] const bool kDevCardsTestKinds = [] {
  // Runs while the program's static objects are set up, before the first test, so the decoder
  // knows both kinds when it is asked to parse.
  registerCardKind(placeCardKind());
  registerCardKind(financeCardKind());
  return true;
}();

// Good cards and error texts each keep the order of the input, but where an error stood between
// the cards is lost.
struct Parsed {
  std::vector<models::ZorbCard> cards;
  std::vector<std::string> errors;
};

Parsed parseAll(const std::vector<std::string>& texts) {
  // The clock always gives the same moment, so cards parsed in two separate runs can be compared
  // by their creation date.
  auto parse = storeCardParser(sharedZorbCardDecoder(), [] { return models::Date::fromUnixSeconds(0); });
  Parsed out;
  for (const std::string& text : texts) {
    // Each text is parsed on its own, and a failure is recorded without ending the loop, so the
    // cards after a malformed one still arrive.
    Result<models::ZorbCard> card = parse(text);
    if (card.ok()) {
      out.cards.push_back(*card);
    } else {
      out.errors.push_back(card.error().describe());
    }
  }
  return out;
}

TEST(DevCardsTest, StreamedAndStoredRepliesCarryTheSameCardsAndDropTheBadOneAlone) {
  // The words of the message choose the cards the scripted backend sends, here three good groups
  // and one malformed card.
  devbackend::Turn turn{"conv-1", "citations placescard imagescard badcard", "u1", "m1", "", "model"};
  // Set before the reply is scripted, because the picture addresses checked below are built from
  // it.
  turn.mediaBaseURL = "http://127.0.0.1:8080";
  std::vector<std::string> streamed;
  for (const auto& chunk : devbackend::scriptReply(turn)) {
    // Chunks without a card attachment are passed over; only the JSON text of the cards goes on to
    // the parser.
    if (chunk.has_card_attachment()) streamed.push_back(chunk.card_attachment().json_data());
  }
  // Built from the same turn as the stream, so differences between the two lists come from how the
  // reply is carried and not from its content.
  const zorb_api::Response stored = devbackend::modelResponseOf(turn, false);
  const Parsed live = parseAll(streamed);
  const Parsed reloaded = parseAll({stored.card_attachments_json().begin(), stored.card_attachments_json().end()});

  std::vector<std::string> ids;
  for (const auto& c : live.cards) ids.push_back(c.id);
  // The malformed card's id is absent and the others keep the order in which they were sent. The
  // positions used below rely on that order: 2 is the places card and 3 to 5 are the image cards.
  EXPECT_EQ(ids, (std::vector<std::string>{"cite-1", "cite-2", "places-1", "images-1", "images-strip", "images-none"}));
  // Has to stop the test on a mismatch, since the loop indexes both lists with one counter.
  ASSERT_EQ(reloaded.cards.size(), live.cards.size());
  for (std::size_t i = 0; i < live.cards.size(); ++i) {
    EXPECT_EQ(reloaded.cards[i].id, live.cards[i].id);
    EXPECT_EQ(reloaded.cards[i].variant, live.cards[i].variant);
    EXPECT_EQ(reloaded.cards[i].createdAt, live.cards[i].createdAt);
  }
  const PlaceCard* places = live.cards[2].payloadAs<PlaceCard>();
  ASSERT_NE(places, nullptr);
  EXPECT_EQ(places->places[0].priceLevelInt(), 2);
  EXPECT_EQ(places->places[3].photos.value().at(0).photoUri, "http://127.0.0.1:8080/pictures/lighthouse.png");
  const ImageItem& single = live.cards[3].payloadAs<ImagesCard>()->images.at(0);
  EXPECT_EQ(single.originalWidth, 640);
  EXPECT_EQ(single.original, "http://127.0.0.1:8080/pictures/lighthouse.png") << "the web server's address, not a path";
  EXPECT_EQ(live.cards[4].payloadAs<ImagesCard>()->images.size(), 3u);
  // An empty image list is a valid card with nothing in it, not a parse error.
  EXPECT_TRUE(live.cards[5].payloadAs<ImagesCard>()->images.empty());

  ASSERT_EQ(live.errors.size(), 1u);
  // The four parts are the reason, the key path, the card's type and its id, each looked for
  // separately so the wording around them may change.
  for (const char* part : {"keyNotFound", "url", "citation_card", "bad-1"}) {
    EXPECT_NE(live.errors[0].find(part), std::string::npos) << live.errors[0];
  }
  EXPECT_EQ(reloaded.errors, live.errors);
}

TEST(DevCardsTest, FinanceCardsDecodeCompleteAndEachMalformedOneIsDroppedWithItsKeyPath) {
  devbackend::Turn turn{"conv-1", "financecard badcard", "u1", "m1", "", "model"};
  const zorb_api::Response stored = devbackend::modelResponseOf(turn, false);
  const Parsed parsed = parseAll({stored.card_attachments_json().begin(), stored.card_attachments_json().end()});
  std::vector<std::string> ids;
  for (const auto& c : parsed.cards) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"finance-stock", "finance-coin", "finance-comparison"}));
  // The payload holds one of several card forms, and get_if gives null when it is another one, so
  // each pointer is checked before use.
  const auto* single = std::get_if<SingleStockCard>(&parsed.cards.at(0).payloadAs<FinanceCard>()->value);
  ASSERT_NE(single, nullptr);
  // Compared as text, so the price has to keep its digits exactly as sent, without rounding
  // through a double.
  EXPECT_EQ(single->entity.currentPrice().value.text(), "171.48");
  ASSERT_TRUE(single->chartData.oneDayData);
  EXPECT_FALSE(single->chartData.oneDayData->preMarket.empty());
  EXPECT_FALSE(single->chartData.oneDayData->afterHours.empty());
  // A coin trades round the clock: its day has no after-hours part.
  const auto* coin = std::get_if<SingleStockCard>(&parsed.cards.at(1).payloadAs<FinanceCard>()->value);
  ASSERT_NE(coin, nullptr);
  ASSERT_TRUE(coin->chartData.oneDayData);
  EXPECT_FALSE(coin->chartData.oneDayData->today.empty());
  EXPECT_TRUE(coin->chartData.oneDayData->afterHours.empty());
  // The longest range comes last and without points, which shows that a range with no data still
  // decodes.
  EXPECT_EQ(single->chartData.priceData.back().durationLabel, "MAX");
  EXPECT_TRUE(single->chartData.priceData.back().dataPoints.empty());
  const auto* comparison = std::get_if<ComparisonStockCard>(&parsed.cards.at(2).payloadAs<FinanceCard>()->value);
  ASSERT_NE(comparison, nullptr);
  EXPECT_EQ(comparison->entities.size(), 3u);

  // Listed in the order the errors are expected, since the loop below pairs both lists by index.
  // The first two name the key path that failed, the third the reason.
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"finance-bad-variant", "variant"},
      {"finance-bad-price", "entity.currentPrice.value"},
      {"finance-bad-point", "Invalid card date string format"},
  };
  // The finance errors fill positions 0 to 2, which leaves the last one for the citation that the
  // word badcard also adds.
  ASSERT_EQ(parsed.errors.size(), expected.size() + 1) << "and the malformed citation";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NE(parsed.errors[i].find(expected[i].first), std::string::npos) << parsed.errors[i];
    EXPECT_NE(parsed.errors[i].find(expected[i].second), std::string::npos) << parsed.errors[i];
  }
}

}  // namespace
}  // namespace zorb::cards
