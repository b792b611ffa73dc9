// Answer cards: any text decodes to a card or fails with an error; a card
// encodes (but a finance card, which is never written back), and its text
// decodes to a card that encodes to the same text.
#include "app/cards/kinds/finance/finance_card.h"
#include "app/cards/kinds/places/place_card.h"
#include "app/cards/kinds/sports/data/sports_card.h"
#include "app/cards/kinds/weather/weather_card.h"
#include "app/cards/kinds/weather/weather_card_kind.h"
#include "app/cards/zorb_card_decoder.h"
#include "fuzz/fuzz_check.h"

namespace zorb::cards {
namespace {

// Every payload the app decodes: the built-in ones, sports, weather,
// places and finance.
const ZorbCardDecoder& decoder() {
  static const ZorbCardDecoder instance = [] {
    CardPayloadCoders coders = CardPayloadCoders::builtIn();
    addSportsCardCoder(coders);
    coders.add<weather::WeatherCard>(weather::kWeatherCardType);
    coders.add<PlaceCard>("places_card");
    coders.add("finance_card", financeCardPayloadCoder());
    return ZorbCardDecoder(std::move(coders), [](std::string_view, foundation::LogLevel) {});
  }();
  return instance;
}

void decodeCard(std::string_view text) {
  const models::Date now = models::Date::fromUnixSeconds(1'700'000'000);
  Result<models::ZorbCard> card = decoder().fromJSONString(text, now);
  if (!card || card->cardType == "finance_card") return;
  Result<std::string> encoded = decoder().encode(*card);
  ZORB_FUZZ_CHECK_OK(encoded);
  Result<models::ZorbCard> again = decoder().fromJSONString(*encoded, now);
  ZORB_FUZZ_CHECK_OK(again);
  Result<std::string> reencoded = decoder().encode(*again);
  ZORB_FUZZ_CHECK_OK(reencoded);
  ZORB_FUZZ_CHECK(*reencoded == *encoded);
}

}  // namespace
}  // namespace zorb::cards

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorb::cards::decodeCard(zorb::fuzz::textOf(data, size));
  return 0;
}
