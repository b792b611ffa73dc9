/*
 * Turns a schedule card into a list of upcoming games. The card view drops repeated games, then
 * hands ExpandableRowsView a row count and a builder that is called with the range of rows to
 * draw. Each row maps its game to a ScoreItem without scores, so the compact score row can draw
 * it. The day label needs the current moment, so that mapping waits until the row is built and can
 * read sportsNow from its environment.
 */
#include "app/cards/kinds/sports/views/schedule_card_view.h"

#include <unordered_set>
#include <utility>

#include "app/cards/card_dates.h"
#include "app/cards/expandable_rows_view.h"
#include "app/cards/kinds/sports/views/sports_card_style.h"
#include "app/cards/zorb_card_chrome.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

std::vector<ScheduleItem> uniqueScheduleItems(const std::vector<ScheduleItem>& games) {
  std::unordered_set<std::string> seen;
  std::vector<ScheduleItem> kept;
  for (const ScheduleItem& game : games) {
    // insert reports true only for an id not seen before, so the first entry wins and list order
    // holds: ids a, b, a keep entries 1 and 2.
    if (seen.insert(game.id()).second) kept.push_back(game);
  }
  return kept;
}

ScoreItem scheduleScoreItem(const ScheduleItem& game, foundation::Date now) {
  std::string result = formatScheduleDate(game.date, now, foundation::FormatLocale::current());
  if (game.time) result += "\n" + *game.time;
  return {game.homeTeam.logo, game.homeTeam.name, std::nullopt, std::move(result),
          game.awayTeam.logo, game.awayTeam.name, std::nullopt};
}

ui::Node ScheduleItemCompactView(ScheduleItem schedule) {
  return Component([schedule = std::move(schedule)](ui::BuildContext& ctx) {
    return ScoreItemCompactView(scheduleScoreItem(schedule, sportsNow(ctx)), 14, 7, 96, 14);
  });
}

ui::Node SportsScheduleCardView(models::ZorbCard zorbCard, SportsScheduleCard card, bool startExpanded) {
  (void)zorbCard;
  const SportsColorSet colors = sportsColors(card.visuals.colors);
  // Row ids below come from game ids, so duplicates must go before rows are made.
  std::vector<ScheduleItem> games = uniqueScheduleItems(card.visuals.schedule.scheduled);
  // Counted before the list is moved into the row builder; afterwards games is empty here.
  const int count = static_cast<int>(games.size());
  ui::Node rows = ExpandableRowsView(
      count, 3, std::nullopt,
      [games = std::move(games)](std::optional<RowRange> range) {
        // Without a range the builder draws the whole list; upper is exclusive.
        const RowRange r = range.value_or(RowRange{0, static_cast<int>(games.size())});
        std::vector<ui::Node> lines;
        for (int i = r.lower; i < r.upper; ++i) {
          const ScheduleItem& game = games[static_cast<std::size_t>(i)];
          lines.push_back(ZorbCardInset(ui::Edge::all, {ScheduleItemCompactView(game)}).id(game.id()));
        }
        return VStack({.spacing = 0}, std::move(lines)).accessibilityIdentifier("schedule.rows");
      },
      startExpanded);
  return ZorbCardContent({SportsColorStrip(colors.primary), std::move(rows)})
      .tint(colors.accent)
      .accessibilityIdentifier("sports.schedule");
}

}  // namespace zorb::cards
