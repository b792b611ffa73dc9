/*
 * Joins the app's card code to the tools: one function makes a parser from card JSON to the
 * backend's ParsedCard, the other registers the weather card kind.
 */
#include "tools/zorb/card_hooks.h"

#include <utility>

#include "app/cards/card_parsers.h"
#include "app/cards/weather/weather_card_kind.h"
#include "app/models/answer_card_payloads.h"

namespace zorb::tools {

std::function<Result<backend::ParsedCard>(const std::string& json)> backendCardParser(
    std::function<models::Date()> now) {
  // The decoder is fetched once, when the parser is made, while the clock is asked again for each
  // card.
  return [decoder = cards::sharedZorbCardDecoder(), now = std::move(now)](
             const std::string& json) -> Result<backend::ParsedCard> {
    Result<models::ZorbCard> card = decoder->fromJSONString(json, now());
    if (!card.ok()) return card.error();
    backend::ParsedCard parsed{.card = std::move(*card)};
    if (const auto* image = parsed.card.payloadAs<models::ImageGenerationCard>()) {
      parsed.isImageGeneration = true;
      // An image card without a chunk is still marked as image generation, but its progress stays
      // unset here.
      if (image->imageChunk) parsed.imageProgress = image->imageChunk->progress;
    }
    return parsed;
  };
}

void registerCardKinds() { weather::registerWeatherCardKind(); }

}  // namespace zorb::tools
