/*
 * Packs a ZorbCardError into the general Error and recovers it, using the domain to recognise its
 * own errors and the code to carry the case.
 */
#include "app/cards/zorb_card_error.h"

namespace zorb::cards {

std::string_view zorbCardErrorName(ZorbCardError error) {
  switch (error) {
    case ZorbCardError::noJSONData: return "noJSONData";
    case ZorbCardError::couldNotDecode: return "couldNotDecode";
    case ZorbCardError::unimplemented: return "unimplemented";
    case ZorbCardError::missingPayload: return "missingPayload";
  }
  return "unknown";
}

Error makeZorbCardError(ZorbCardError error, std::string_view detail) {
  std::string message(zorbCardErrorName(error));
  // Without a detail the message is the bare case name.
  if (!detail.empty()) message += ": " + std::string(detail);
  return Error(std::string(kZorbCardErrorDomain), std::move(message), static_cast<int>(error));
}

std::optional<ZorbCardError> zorbCardErrorOf(const Error& error) {
  if (error.domain() != kZorbCardErrorDomain) return std::nullopt;
  // Codes run from 1 to missingPayload, which is 4; a case added after it needs this bound moved.
  if (error.code() < 1 || error.code() > static_cast<int>(ZorbCardError::missingPayload)) return std::nullopt;
  return static_cast<ZorbCardError>(error.code());
}

}  // namespace zorb::cards
