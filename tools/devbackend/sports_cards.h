// The development backend's sports answer cards, chosen by keywords in the
// prompt (any letter case): "sportscards" gives one card of each of the six
// kinds (a football box score with goals, a penalty and a goal without a
// minute; a basketball box score with a long summary table; a player with
// stats, games and splits and a metric-only biography; a team with scores,
// schedule and standings whose team cells are links; a schedule with a
// repeated game and more games than the first window; standings in two
// tables, one ranked; stats). With "badcard" as well, three malformed
// sports cards follow (an empty logo address, a score given as text, a
// variant that names no kind). Logos are "<pictureBase>/teams/<league>/
// <abbreviation>.png", served by the web server's card pictures
// (card_pictures.h); with an empty base they are paths on that server.
//
// Pure; any thread.
//
//   for (std::string& card : sportsCardsFor(prompt, web.baseURL())) cards.push_back(std::move(card));
#pragma once

#include <string>
#include <vector>

namespace zorb::devbackend {

std::vector<std::string> sportsCardsFor(const std::string& prompt, const std::string& pictureBase);

}  // namespace zorb::devbackend
