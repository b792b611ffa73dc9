// The request of one picture an answer card names (a team logo, a table
// row's image): a full address is asked for as it is; an asset path, which
// begins with "/" ("/teams/nba/bos.png"), is a path on the environment's
// asset server and goes there with the user's credentials, whichever server
// the app was pointed at.
//
// Pure function; call on the main loop (the requests read the session).
//
//   if (auto request = cardImageRequest(logo, ctx.environmentObject<appui::AuthenticatedAssetRequests>().get())) ...
#pragma once

#include <optional>
#include <string_view>

#include "app/ui/authenticated_asset_requests.h"

namespace zorb::cards {

// Whether `text` names a card picture: a full address with a host, or an
// asset path.
bool isCardImageAddress(std::string_view text);

// None for text that is neither, and for an asset path that `requests`
// makes no request for (signed out; it logs why). Without `requests` an
// asset path goes to the default asset origin, without credentials.
std::optional<appui::AuthenticatedRequest> cardImageRequest(std::string_view text,
                                                            const appui::AuthenticatedAssetRequests* requests);

}  // namespace zorb::cards
