/*
 * Builds the standings card and the stats card from markdown tables. For standings, the work
 * happens inside a Component: each evaluation parses every table of the card, looks up the logos
 * in the team data taken from the context, and hands each table with its logos to a
 * ParsedTableView. The stats card needs no team data, so its table is parsed once while the node
 * is made, and its Component only fetches the image pipeline. Both cards share the colour strip,
 * the answer inset and the accent tint.
 */
#include "app/cards/kinds/sports/views/standings_card_view.h"

#include <utility>

#include "app/cards/kinds/sports/views/sports_card_style.h"
#include "app/cards/parsed_table_view.h"
#include "app/cards/zorb_card_chrome.h"
#include "app/ui/app_environment.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

namespace {

// The environment's log is copied into the returned function, which therefore does not depend on
// `ctx` afterwards. An unset log is checked at each call, so messages are then dropped.
StatsMuseTeamData::Log logOf(const ui::BuildContext& ctx) {
  appui::AppEnvironment::Log log = ctx.environment(appui::AppEnvironment::log());
  return [log](std::string_view message, foundation::LogLevel level) {
    if (log) log(message, level);
  };
}

ui::Node answerInset(const SportsAnswers& answer) {
  return ZorbCardInset(ui::Edge::all, {SportsAnswerText(answer).accessibilityIdentifier("sports.answer")})
      .fixedSize(false, true);
}

}  // namespace

std::vector<std::string> standingsLogos(std::string_view sport, const ParsedTable& table, const StatsMuseTeamData& data,
                                        const StatsMuseTeamData::Log& log) {
  std::vector<std::string> logos;
  // Logos belong to rows by position, so an empty logo is pushed as well; skipping it would shift
  // the logos of the rows below.
  for (const StatsMuseTeamData::Team& team : table.teamColumnEntries(sport, data, log)) logos.push_back(team.logo);
  return logos;
}

std::vector<StandingsTableModel> evaluateStandings(const SportsStandingsCard& card, const StatsMuseTeamData& data,
                                                   const StatsMuseTeamData::Log& log) {
  std::vector<StandingsTableModel> models;
  models.reserve(card.visuals.standings.size());
  for (const StandingsTable& standings : card.visuals.standings) {
    ParsedTable table = ParsedTable::fromMarkdown(standings.table);
    // The logos must be read before the next line moves the table into the model.
    std::vector<std::string> logos = standingsLogos(card.sport, table, data, log);
    models.push_back({standings.scope, std::move(table), std::move(logos)});
  }
  return models;
}

ui::Node SportsStandingsCardView(models::ZorbCard zorbCard, SportsStandingsCard card) {
  (void)zorbCard;
  // The colours are worked out here because the next statement moves `card` into the closure.
  const SportsColorSet colors = sportsColors(card.visuals.colors);
  return Component([card = std::move(card), colors](ui::BuildContext& ctx) {
    std::vector<ui::Node> content{SportsColorStrip(colors.primary), answerInset(card.answer)};
    // Counts the card's tables: two tables of scope "East" get the ids "East#0" and "East#1".
    std::size_t index = 0;
    for (StandingsTableModel& model : evaluateStandings(card, sportsTeamData(ctx), logOf(ctx))) {
      ParsedTableViewOptions o;
      o.images = std::move(model.logos);
      o.initialVisibleRowsCount = 5;
      o.showNumberedList = true;
      o.isScrollable = true;
      o.pipeline = ctx.environment(appui::AppEnvironment::imagePipeline());
      // Scope and position: two tables of one scope stay apart.
      content.push_back(ParsedTableView(std::move(model.table), std::move(o))
                            .accessibilityIdentifier("standings.table")
                            .id(model.scope + "#" + std::to_string(index++)));
    }
    return ZorbCardContent(std::move(content)).tint(colors.accent).accessibilityIdentifier("sports.standings");
  });
}

ui::Node SportsStatsCardView(models::ZorbCard zorbCard, SportsStatsCard card) {
  (void)zorbCard;
  const SportsColorSet colors = sportsColors(card.visuals.colors);
  std::vector<ui::Node> content{SportsColorStrip(colors.primary)};
  // No markdown and an empty text: the header inset stays, empty.
  if (card.answer.markdown || !card.answer.text.empty()) {
    content.push_back(answerInset(card.answer));
  } else {
    content.push_back(ZorbCardInset(ui::Edge::all, {}));
  }
  if (card.visuals.table) {
    ParsedTable table = ParsedTable::fromMarkdown(*card.visuals.table);
    content.push_back(Component([table = std::move(table)](ui::BuildContext& ctx) {
                        ParsedTableViewOptions o;
                        o.images = std::nullopt;
                        o.initialVisibleRowsCount = 5;
                        o.showNumberedList = false;
                        o.isScrollable = true;
                        o.pipeline = ctx.environment(appui::AppEnvironment::imagePipeline());
                        // The captured table is passed as a copy, since the builder can run again
                        // and needs it intact.
                        return ParsedTableView(table, std::move(o));
                      }).accessibilityIdentifier("stats.table"));
  }
  return ZorbCardContent(std::move(content)).tint(colors.accent).accessibilityIdentifier("sports.stats");
}

}  // namespace zorb::cards
