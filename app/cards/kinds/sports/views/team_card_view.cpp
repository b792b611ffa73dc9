/*
 * Builds the team card as one Component whose state holds the selected tab. Each evaluation looks
 * up the card's team in its league, makes the header with the segmented control, and then adds the
 * content of the selected tab only. Games come from markdown rows: rowList parses a table and
 * calls a row builder, which turns one row and the card team into a schedule or boxscore item. The
 * standings tab uses a single list of team entries for both the logos and the highlighted row, so
 * the two stay in step.
 */
#include "app/cards/kinds/sports/views/team_card_view.h"

#include <functional>
#include <utility>

#include "app/cards/card_segmented_control.h"
#include "app/cards/expandable_rows_view.h"
#include "app/cards/kinds/sports/views/boxscore_card_view.h"
#include "app/cards/kinds/sports/views/schedule_card_view.h"
#include "app/cards/kinds/sports/views/sports_card_style.h"
#include "app/cards/parsed_table.h"
#include "app/cards/parsed_table_view.h"
#include "app/cards/zorb_card_chrome.h"
#include "app/ui/app_environment.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

namespace {

using RowBuilder = std::function<ui::Node(const std::vector<std::string>& row)>;

// Wraps the environment's log by value, so the row builders can keep it after the evaluation ends;
// without a log the messages are dropped.
StatsMuseTeamData::Log teamLogOf(const ui::BuildContext& ctx) {
  appui::AppEnvironment::Log log = ctx.environment(appui::AppEnvironment::log());
  return [log](std::string_view message, foundation::LogLevel level) {
    if (log) log(message, level);
  };
}

// The rows of a markdown table through `build`, three at first.
ui::Node rowList(const std::string& markdown, RowBuilder build, const std::string& id) {
  // The parsed table is held by a shared pointer, so copies of the closure below share one parse
  // instead of copying the rows.
  auto table = std::make_shared<const ParsedTable>(ParsedTable::fromMarkdown(markdown));
  const int count = static_cast<int>(table->rows.size());
  return ExpandableRowsView(count, 3, std::nullopt, [table, build = std::move(build)](std::optional<RowRange> range) {
           // No range means all rows. The upper bound is exclusive: {0, 3} builds rows 0, 1 and 2,
           // and a table of 7 rows without a range gives {0, 7}.
           const RowRange r = range.value_or(RowRange{0, static_cast<int>(table->rows.size())});
           std::vector<ui::Node> rows;
           for (int i = r.lower; i < r.upper; ++i) {
             const auto& row = table->rows[static_cast<std::size_t>(i)];
             // The position keeps ids distinct when first cells repeat: two rows starting with
             // "Mar 3" become "Mar 3#0" and "Mar 3#1". The check for an empty row is needed
             // because front() on an empty vector is undefined.
             rows.push_back(build(row).id((row.empty() ? std::string() : row.front()) + "#" + std::to_string(i)));
           }
           return VStack({.spacing = 0}, std::move(rows));
         }).accessibilityIdentifier(id);
}

}  // namespace

std::optional<int> highlightedStandingsRow(const std::vector<StatsMuseTeamData::Team>& entries,
                                           std::string_view abbreviation) {
  if (abbreviation.empty()) return std::nullopt;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The comparison is exact, including case. The result is an index into `entries`, which the
    // caller uses as a table row: for the entries "", "BOS", "LAL" and the abbreviation "LAL" it
    // is 2.
    if (entries[i].abbreviation == abbreviation) return static_cast<int>(i);
  }
  return std::nullopt;
}

ui::Node SportsTeamCardView(models::ZorbCard zorbCard, SportsTeamCard card, int initialTab, double logoLength,
                            double horizontalSpacing) {
  (void)zorbCard;
  return Component([card = std::move(card), initialTab, logoLength, horizontalSpacing](ui::BuildContext& ctx) {
    // `initialTab` only seeds the state. From then on the segmented control writes the selection
    // through the binding, and the tab content below reads it back.
    auto selectedIndex = ctx.state<int>(initialTab);
    const SportsColorSet colors = sportsColors(card.visuals.colors);
    const StatsMuseTeamData& data = sportsTeamData(ctx);
    const TeamDetails& details = card.visuals.team;
    const std::optional<StatsMuseTeamData::Team> cardTeam = data.lookupTeam(card.sport, details.bio.abbreviation);

    ui::Node header = HStack(
        {.alignment = ui::VerticalAlignment::center},
        {ZorbCardInset(ui::Edge::all,
                       {HStack({.alignment = ui::VerticalAlignment::center,
                                .spacing = appui::scaledMetric(ctx, horizontalSpacing)},
                               {SportsLogo(details.bio.logo, logoLength).accessibilityIdentifier("team.logo"),
                                Text(details.bio.name)
                                    .font(ui::Font::preferred(ui::TextStyle::headline))
                                    .accessibilityIdentifier("team.name")})}),
         CardSegmentedControl(selectedIndex.binding(), {kTeamTabs.begin(), kTeamTabs.end()}, ui::Alignment::trailing())
             .font(ui::Font::preferred(ui::TextStyle::footnote))
             .fixedSize(false, true)
             .tint(colors.primary)
             .accessibilityIdentifier("team.tabs")});

    std::vector<ui::Node> content{header};
    const int tab = selectedIndex.get();
    // The two arms yield a temporary string, whose life the reference extends to the end of the
    // builder. An index outside 0 to 2 gives an empty label, which matches no branch and leaves
    // only the header.
    const std::string& label = tab >= 0 && tab < 3 ? kTeamTabs[static_cast<std::size_t>(tab)] : std::string();
    const std::string& sport = card.sport;
    if (label == "Overview") {
      // Both conditions guard what follows: front() needs at least one results table, and
      // `*cardTeam` needs a team that was found.
      if (!details.scores.empty() && cardTeam) {
        const ParsedTable table = ParsedTable::fromMarkdown(details.scores.front().table);
        if (!table.rows.empty()) {
          if (std::optional<BoxscoreItem> game = boxscoreItemFromTableRow(sport, *cardTeam, table.rows.front(), data)) {
            content.push_back(ZorbCardInset(ui::Edge::all, {BoxscoreItemView(*game, std::nullopt, 20)})
                                  .accessibilityIdentifier("team.overview"));
          }
        }
      }
    } else if (label == "Matches") {
      const StatsMuseTeamData::Log log = teamLogOf(ctx);
      // The team data is captured by reference and the rest by value, because rows can be built
      // after this evaluation has returned. The team data must outlive the nodes that hold this
      // builder.
      RowBuilder scheduleRow = [&data, sport, cardTeam, log](const std::vector<std::string>& row) -> ui::Node {
        if (!cardTeam) return EmptyNode();
        std::optional<ScheduleItem> item = matchRowToUpcomingScheduleItem(sport, *cardTeam, row, data, log);
        // A row that gives no item becomes an empty node. It still counts as a row, since rowList
        // took its count from the table before building anything.
        if (!item) return EmptyNode();
        return ZorbCardInset(ui::Edge::all, {ScheduleItemCompactView(*item)});
      };
      RowBuilder resultRow = [&data, sport, cardTeam](const std::vector<std::string>& row) -> ui::Node {
        if (!cardTeam) return EmptyNode();
        std::optional<BoxscoreItem> game = boxscoreItemFromTableRow(sport, *cardTeam, row, data);
        if (!game) return EmptyNode();
        return ZorbCardInset(ui::Edge::all, {BoxscoreItemCompactView(*game)});
      };
      content.push_back(ZorbCardSections(
          {ZorbCardSection("Upcoming", rowList(details.schedule.table, scheduleRow, "team.upcoming"))}));
      std::vector<ui::Node> results;
      // Results tables keep the card's order, and the index in the id separates tables that share
      // a scope.
      for (std::size_t i = 0; i < details.scores.size(); ++i) {
        const TeamItemMarkdown& scores = details.scores[i];
        results.push_back(ZorbCardSection(scores.scope, rowList(scores.table, resultRow, "team.results"))
                              .id(scores.scope + "#" + std::to_string(i)));
      }
      content.push_back(ZorbCardSections(std::move(results)));
    } else if (label == "Standings") {
      content.push_back(
          ZorbCardInset(ui::Edge::all, {SportsAnswerText(card.answer).accessibilityIdentifier("sports.answer")}));
      ParsedTable table = ParsedTable::fromMarkdown(details.standings.table);
      // Must come before the table is moved into the view below; the entries serve the logos and
      // the highlight alike.
      const std::vector<StatsMuseTeamData::Team> entries = table.teamColumnEntries(sport, data, teamLogOf(ctx));
      ParsedTableViewOptions o;
      // Sets an empty list rather than leaving the optional unset, so that the `->` in the loop
      // below is valid.
      o.images = std::vector<std::string>{};
      for (const auto& entry : entries) o.images->push_back(entry.logo);
      o.initialVisibleRowsCount = 5;
      // Without a match this stays nullopt and no row is highlighted.
      o.highlightedRow = highlightedStandingsRow(entries, details.bio.abbreviation);
      o.showNumberedList = true;
      o.isScrollable = true;
      o.pipeline = ctx.environment(appui::AppEnvironment::imagePipeline());
      content.push_back(ParsedTableView(std::move(table), std::move(o)).accessibilityIdentifier("team.standings"));
    }
    return ZorbCardContent(std::move(content)).tint(colors.accent).accessibilityIdentifier("sports.team");
  });
}

}  // namespace zorb::cards
