#include "app/cards/card_kind.h"

#include <utility>

#include "app/cards/zorb_card_kind.h"

namespace zorb::cards {

void registerCardKind(CardKind kind) {
  addRegisteredZorbCardKind(kind.typeString, kind.dates);
  if (kind.coder.decode) registerCardPayloadCoder(std::move(kind.typeString), std::move(kind.coder));
}

}  // namespace zorb::cards
