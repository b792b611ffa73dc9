/*
 * Turns one game into nodes: a score row and, depending on the sport, scorer columns or a summary
 * table below it. The full and the compact view both pass the game through boxscoreScoreItem, so
 * the two show the same teams, scores and result text. The current time and the image pipeline
 * come from the build context, which is why the views that need them do their work inside a
 * Component.
 */
#include "app/cards/kinds/sports/views/boxscore_card_view.h"

#include <utility>
#include <vector>

#include "app/cards/card_dates.h"
#include "app/cards/kinds/sports/views/sports_card_style.h"
#include "app/cards/parsed_table_view.h"
#include "app/cards/zorb_card_chrome.h"
#include "app/ui/app_environment.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

namespace {

// The huge maximum width lets a column take whatever room it is offered, so two of them side by
// side share the row while each keeps its lines against its own outer edge.
ui::Node scorerColumn(const std::vector<std::string>& lines, ui::HorizontalAlignment alignment, double spacing,
                      const char* id) {
  std::vector<ui::Node> texts;
  for (const std::string& line : lines) {
    texts.push_back(Text(line)
                        .multilineTextAlignment(alignment == ui::HorizontalAlignment::leading ? ui::TextAlignment::left
                                                                                              : ui::TextAlignment::right)
                        .id(line));
  }
  return VStack({.alignment = alignment, .spacing = spacing}, std::move(texts))
      .accessibilityIdentifier(id)
      .maxWidth(1e300, {alignment, ui::VerticalAlignment::top});
}

}  // namespace

// A game without a status, played on the day of now, gives "Score", a line break and "Today".
std::string boxscoreResultText(const BoxscoreItem& game, models::Date now) {
  return game.status.value_or("Score") + "\n" +
         formatScheduleDate(game.date, now, foundation::FormatLocale::current());
}

// The values are filled in by position: home logo, name and score, the result text, then the same
// three for the away side. A change in the order of ScoreItem's members must be repeated here.
ScoreItem boxscoreScoreItem(const BoxscoreItem& game, models::Date now) {
  return {game.homeTeam.logo, game.homeTeam.name, game.homeTeam.score, boxscoreResultText(game, now),
          game.awayTeam.logo, game.awayTeam.name, game.awayTeam.score};
}

// Draws nothing when neither side has a scorer line. When just one side scored, both columns are
// still built, so the away scorers stay on the trailing side even with no home goals.
ui::Node FootballParsedTeamEventsView(ParsedTeamEvents events, double horizontalSpacing, double verticalSpacing) {
  const std::vector<std::string> home = goalScorerLines(events.homeTeamEvents);
  const std::vector<std::string> away = goalScorerLines(events.awayTeamEvents);
  if (home.empty() && away.empty()) return EmptyNode();
  return Component([home, away, horizontalSpacing, verticalSpacing](ui::BuildContext& ctx) {
    const double v = appui::scaledMetric(ctx, verticalSpacing);
    return HStack({.alignment = ui::VerticalAlignment::top, .spacing = appui::scaledMetric(ctx, horizontalSpacing)},
                  {scorerColumn(home, ui::HorizontalAlignment::leading, v, "scorers.home"),
                   scorerColumn(away, ui::HorizontalAlignment::trailing, v, "scorers.away")})
        .font(ui::Font::preferred(ui::TextStyle::footnote))
        .opacity(0.5)
        .accessibilityIdentifier("scorers");
  });
}

// The sport is compared as exact text. With no sport, or another one, or when the events or
// summary are absent, the score row is the only part.
ui::Node BoxscoreItemView(BoxscoreItem boxscore, std::optional<std::string> sport, double verticalSpacing) {
  return Component([boxscore = std::move(boxscore), sport = std::move(sport), verticalSpacing](ui::BuildContext& ctx) {
    std::vector<ui::Node> parts{ScoreItemView(boxscoreScoreItem(boxscore, sportsNow(ctx)), 14, 0)};
    if (sport == "fc" && boxscore.events) {
      ParsedTeamEvents events =
          ParsedTeamEvents::fromEvents(*boxscore.events, boxscore.homeTeam.name, boxscore.awayTeam.name);
      // Makes the same test as FootballParsedTeamEventsView, but before adding the part, so the
      // stack gets no empty child.
      if (!goalScorerLines(events.homeTeamEvents).empty() || !goalScorerLines(events.awayTeamEvents).empty()) {
        parts.push_back(FootballParsedTeamEventsView(std::move(events), 12, 8));
      }
    } else if (sport == "nba" && boxscore.summary) {
      ParsedTableViewOptions options;
      options.images = std::nullopt;
      // A summary of eight rows opens with five, leaving three behind "Show more".
      options.initialVisibleRowsCount = 5;
      options.showNumberedList = false;
      options.isScrollable = true;
      options.innerHorizontalPadding = 12;
      options.innerVerticalPadding = 10;
      options.pipeline = ctx.environment(appui::AppEnvironment::imagePipeline());
      parts.push_back(
          ParsedTableView(ParsedTable::fromMarkdown(*boxscore.summary), options).accessibilityIdentifier("boxscore.summary"));
    }
    return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = appui::scaledMetric(ctx, verticalSpacing)},
                  std::move(parts));
  });
}

// Takes no sport, so a compact row has neither scorers nor a summary.
ui::Node BoxscoreItemCompactView(BoxscoreItem boxscore) {
  return Component([boxscore = std::move(boxscore)](ui::BuildContext& ctx) {
    return ScoreItemCompactView(boxscoreScoreItem(boxscore, sportsNow(ctx)), 14, 7, 96, 14);
  });
}

// The card's sport is handed on to the game view; without it the scorers and the summary would not
// appear.
ui::Node SportsBoxscoreCardView(models::ZorbCard zorbCard, SportsBoxscoreCard card) {
  (void)zorbCard;
  const SportsColorSet colors = sportsColors(card.visuals.colors);
  return ZorbCardContent({ZorbCardInset(ui::Edge::all, {BoxscoreItemView(card.visuals.boxscore, card.sport, 20)})})
      .tint(colors.accent)
      .accessibilityIdentifier("sports.boxscore");
}

}  // namespace zorb::cards
