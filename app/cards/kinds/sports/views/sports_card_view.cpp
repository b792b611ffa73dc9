/*
 * Chooses the view for a sports card by visiting the variant it holds, then gives the result an id
 * made of the card id and the kind's text. The views receive the answer card and the kind's record
 * and do the drawing themselves.
 */
#include "app/cards/kinds/sports/views/sports_card_view.h"

#include <utility>

#include "app/cards/kinds/sports/views/boxscore_card_view.h"
#include "app/cards/kinds/sports/views/player_card_view.h"
#include "app/cards/kinds/sports/views/schedule_card_view.h"
#include "app/cards/kinds/sports/views/standings_card_view.h"
#include "app/cards/kinds/sports/views/team_card_view.h"

namespace zorb::cards {

namespace {

// Merges several lambdas into one callable whose overloads are picked by argument type, as
// std::visit needs.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets the compiler deduce the lambda types from the braced list, since they cannot be written
// out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

ui::Node SportsCardView(models::ZorbCard zorbCard, SportsCard sportsCard) {
  // Each kind is its own branch, identified by the card and its kind, so a
  // view keeps its selections only while the card keeps its kind.
  const std::string identity = zorbCard.id + "/" + std::string(sportsCardTypeText(sportsCard.kind()));
  // There is no catch-all branch, so a new kind of card needs its own lambda here. Capturing by
  // reference is enough because visit calls the lambda before returning.
  return std::visit(Overloaded{
                        [&](const SportsStatsCard& c) { return SportsStatsCardView(zorbCard, c); },
                        [&](const SportsTeamCard& c) { return SportsTeamCardView(zorbCard, c, 0, 30, 12); },
                        [&](const SportsPlayerCard& c) { return SportsPlayerCardView(zorbCard, c, 0, 0); },
                        [&](const SportsScheduleCard& c) { return SportsScheduleCardView(zorbCard, c); },
                        [&](const SportsBoxscoreCard& c) { return SportsBoxscoreCardView(zorbCard, c); },
                        [&](const SportsStandingsCard& c) { return SportsStandingsCardView(zorbCard, c); },
                    },
                    sportsCard.value())
      .id(identity);
}

}  // namespace zorb::cards
