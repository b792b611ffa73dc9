// The development backend's finance answer cards. "financecard" (any letter
// case) gives a single stock card (with a one-day series in New York's
// offset holding pre-market and after-hours points, and a duration without
// points), a single coin card, and a comparison of three stocks with price
// and percent series; with "badcard" as well, malformed finance cards (an
// unknown variant, a price given as text, a point timestamp without its
// zone) that the app drops one by one.
//
// Pure; any thread.
//
//   for (std::string& card : financeCardsFor(prompt)) attach(card);
#pragma once

#include <string>
#include <vector>

namespace zorb::devbackend {

std::vector<std::string> financeCardsFor(const std::string& prompt);

}  // namespace zorb::devbackend
