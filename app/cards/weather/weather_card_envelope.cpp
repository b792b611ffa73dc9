/*
 * Converts a weather card between a value and one flat JSON object: the payload's keys lie beside
 * the envelope's, so both halves decode from the same decoder and encode through the same keyed
 * encoder.
 */
#include "app/cards/weather/weather_card_envelope.h"

#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::weather {

WeatherCardEnvelope WeatherCardEnvelope::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  WeatherCardEnvelope card;
  card.id = d.require<std::string>("id");
  card.cardType = d.require<std::string>("cardType");
  card.createdAt = d.require<Date>("created_at");
  // The payload is read only once all three envelope fields have succeeded. Another card type
  // leaves weatherCard empty and is no error.
  if (!d.failed() && card.cardType == "weather_card") card.weatherCard = WeatherCard::decode(decoder);
  return card;
}

void WeatherCardEnvelope::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("id", id);
  e.set("cardType", cardType);
  e.set("created_at", createdAt);
  // Presence of the payload decides here, whatever cardType says.
  if (weatherCard) weatherCard->encodeInto(e);
}

Result<WeatherCardEnvelope> WeatherCardEnvelope::fromJSONString(std::string_view json) {
  foundation::JsonDecoder decoder({.dates = foundation::DateCoding::kIso8601});
  return decoder.decode<WeatherCardEnvelope>(json);
}

Result<std::string> WeatherCardEnvelope::toJSONString() const {
  foundation::JsonEncoder encoder({.dates = foundation::DateCoding::kIso8601});
  return encoder.encode(*this);
}

}  // namespace zorb::weather
