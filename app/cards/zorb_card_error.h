// ZorbCardError: why a card string gave no card, when the fault is the
// envelope's rather than a payload field's (those are the JSON decoder's
// errors, see platform/foundation/coding_error.h).
//
// As a zorb::Error the domain is "ZorbCardError", the code the case, and the
// message names the case and what was read ("unimplemented: Sports_Card").
//
//   Result<ZorbCard> r = decodeZorbCard(text, now);
//   if (!r && zorbCardErrorOf(r.error()) == ZorbCardError::unimplemented) ...
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::cards {

enum class ZorbCardError {
  noJSONData = 1,  // the text is not UTF-8
  couldNotDecode,  // not a JSON object, or no string "cardType"
  unimplemented,   // "cardType" names no card type
  missingPayload,  // a known card type whose payload has no decoder in this build
};

inline constexpr std::string_view kZorbCardErrorDomain = "ZorbCardError";

std::string_view zorbCardErrorName(ZorbCardError error);
Error makeZorbCardError(ZorbCardError error, std::string_view detail = {});
// The case of an error made by makeZorbCardError; none for other errors.
std::optional<ZorbCardError> zorbCardErrorOf(const Error& error);

}  // namespace zorb::cards
