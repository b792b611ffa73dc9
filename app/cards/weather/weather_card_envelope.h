// WeatherCardEnvelope: an answer card's envelope ("id", "cardType",
// "created_at") with its weather payload, read from one card JSON string.
//
// Stands in for the shared answer-card envelope until that exists: it knows
// only the weather variant. Dates are read in the ISO 8601 date-time form;
// keys match exactly. A payload that fails to decode fails the whole card
// with its coding error (kind, key path, description); nothing is kept.
//
// Plain value; any thread.
//
//   Result<WeatherCardEnvelope> card = WeatherCardEnvelope::fromJSONString(text);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/cards/weather/weather_card.h"
#include "platform/runtime/result.h"

namespace zorb::weather {

struct WeatherCardEnvelope {
  std::string id;
  std::string cardType;
  Date createdAt;
  // Present when `cardType` is "weather_card".
  std::optional<WeatherCard> weatherCard;

  static WeatherCardEnvelope decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  static Result<WeatherCardEnvelope> fromJSONString(std::string_view json);
  // The card as JSON text in the form fromJSONString reads.
  Result<std::string> toJSONString() const;
};

}  // namespace zorb::weather
