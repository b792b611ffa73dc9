#include "app/cards/card_parsers.h"

#include <utility>


namespace zorb::cards {

std::shared_ptr<const ZorbCardDecoder> sharedZorbCardDecoder() {
  static const std::shared_ptr<const ZorbCardDecoder> decoder = std::make_shared<const ZorbCardDecoder>();
  return decoder;
}

std::function<Result<models::ZorbCard>(const std::string& json)> storeCardParser(
    std::shared_ptr<const ZorbCardDecoder> decoder, std::function<models::Date()> now) {
  return [decoder = std::move(decoder), now = std::move(now)](const std::string& json) {
    return decoder->fromJSONString(json, now());
  };
}

}  // namespace zorb::cards
