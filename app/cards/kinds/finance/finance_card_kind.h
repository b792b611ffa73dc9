// The finance card kind: "finance_card" cards decode into FinanceCard
// payloads (a single stock, token or coin, or a comparison) under the
// default date rule and show as FinanceCardViews. A person reaches a
// comparison with its second entity turned on, and any finance card with
// its chart scrubbed (the chart keeps the point a tap chose).
//
//   cards::registerCardKind(cards::financeCardKind());
#pragma once

#include "app/cards/card_kind.h"

namespace zorb::cards {

CardKind financeCardKind();

}  // namespace zorb::cards
