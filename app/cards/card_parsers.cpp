#include "app/cards/card_parsers.h"

#include <mutex>
#include <utility>

namespace zorb::cards {

std::shared_ptr<const ZorbCardDecoder> sharedZorbCardDecoder() {
  static std::mutex mutex;
  static std::shared_ptr<const ZorbCardDecoder> decoder;
  static int builtAt = -1;
  std::lock_guard lock(mutex);
  // A card kind registered since the decoder was made gets a new decoder;
  // parsers holding the old one keep it.
  if (const int registrations = cardPayloadRegistrations(); !decoder || builtAt != registrations) {
    decoder = std::make_shared<const ZorbCardDecoder>();
    builtAt = registrations;
  }
  return decoder;
}

std::function<Result<models::ZorbCard>(const std::string& json)> storeCardParser(
    std::shared_ptr<const ZorbCardDecoder> decoder, std::function<models::Date()> now) {
  return [decoder = std::move(decoder), now = std::move(now)](const std::string& json) {
    return decoder->fromJSONString(json, now());
  };
}

}  // namespace zorb::cards
