/*
 * Builds the player card: a header with the name, the team and a tab control, then the content of
 * the chosen tab. Overview shows stat tiles and biography facts; More shows the answer text and
 * one of three lists of tables. The functions that pick out data (playerRecentStats,
 * recentStatPairs, playerHeaderTeam, playerBioFacts) build no nodes, and the views lay out what
 * they return. The two selected indexes are the card's only state, held by SportsPlayerCardView
 * and changed through the bindings given to the segmented controls.
 */
#include "app/cards/kinds/sports/views/player_card_view.h"

#include <utility>

#include "app/cards/card_segmented_control.h"
#include "app/cards/kinds/sports/views/sports_card_style.h"
#include "app/cards/parsed_table.h"
#include "app/cards/parsed_table_view.h"
#include "app/cards/zorb_card_chrome.h"
#include "app/ui/app_environment.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/grid.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

namespace {

// The order is the priority: recentStatPairs walks this list from the front and stops at its
// limit, so a key moved forward can push a later one off the card. Each key must match a table
// header exactly, case included.
constexpr const char* kHeadlineKeys[] = {"PTS", "REB", "AST", "FG%", "M", "G", "A"};

// The label is held to one line, while the value keeps the width it is given and grows in height,
// so a long birthplace wraps instead of being cut.
ui::Node detailView(const BioFact& fact) {
  return Component([fact](ui::BuildContext& ctx) {
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = appui::scaledMetric(ctx, 3)},
                  {Text(fact.label).opacity(0.5).lineLimit(1), Text(fact.value).fixedSize(false, true)})
        .maxWidth(1e300, ui::Alignment::topLeading())
        .accessibilityIdentifier("bio." + fact.label);
  });
}

// An empty value is drawn as "-", so the tile keeps its place and its label in the row.
ui::Node statView(const std::string& label, const std::string& value, const ui::Color& accent) {
  return Component([label, value, accent](ui::BuildContext& ctx) {
    return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = appui::scaledMetric(ctx, 10)},
                  {Text(value.empty() ? "-" : value)
                       .font(ui::Font::preferred(ui::TextStyle::title2))
                       .fontWeight(ui::FontWeight::bold)
                       .lineLimit(1),
                   Text(label).lineLimit(1)})
        // Both texts shrink to a fifth of their size before they are cut.
        .minimumScaleFactor(0.2)
        .padding(ui::Edge::horizontal, appui::scaledMetric(ctx, 16))
        .padding(ui::Edge::vertical, appui::scaledMetric(ctx, 16))
        .maxWidth()
        .frame(std::nullopt, appui::scaledMetric(ctx, 88))
        .background(RoundedRectangle(16, true).fill(accent.withAlphaComponent(0.1)))
        .accessibilityIdentifier("stat." + label);
  });
}

// Needs the build context for the image pipeline, so it has to be called while a component is
// being built.
ParsedTableViewOptions listTableOptions(const ui::BuildContext& ctx) {
  ParsedTableViewOptions o;
  o.images = std::nullopt;
  o.initialVisibleRowsCount = 5;
  o.showNumberedList = false;
  o.isScrollable = true;
  o.pipeline = ctx.environment(appui::AppEnvironment::imagePipeline());
  return o;
}

}  // namespace

// Pairs come out in the order of kHeadlineKeys, not of the table. With the headers AST, M, PTS,
// FG%, REB and a limit of 4, the result is PTS, REB, AST, FG%; M is left out because the limit is
// reached first.
std::vector<std::pair<std::string, std::string>> recentStatPairs(const std::vector<std::string>& headers,
                                                                 const std::vector<std::string>& row,
                                                                 int maxStats) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const char* key : kHeadlineKeys) {
    // Tested before each search, so a limit of zero or less gives no pairs.
    if (static_cast<int>(pairs.size()) >= maxStats) break;
    for (std::size_t i = 0; i < headers.size(); ++i) {
      if (headers[i] != key) continue;
      // A row shorter than its headers has no cell for this key: no tile.
      if (i < row.size()) pairs.emplace_back(key, row[i]);
      // The first header that matches settles the key, even when its cell is missing. A repeated
      // header therefore can't add a second tile with the same label.
      break;
    }
  }
  return pairs;
}

// Reads the first row of the first stats table and ignores the rest. No tables, or a first table
// without rows, gives nullopt, and the card then leaves the tiles out.
std::optional<RecentStats> playerRecentStats(const SportsPlayerCard& card) {
  const auto& stats = card.visuals.player.stats;
  if (stats.empty()) return std::nullopt;
  ParsedTable table = ParsedTable::fromMarkdown(stats.front().table);
  if (table.rows.empty()) return std::nullopt;
  // Moving the headers out leaves the rows untouched for the loop that follows.
  RecentStats out{std::move(table.headers), {}};
  // Cells may hold markdown links, and a tile has room for the text alone.
  for (const std::string& cell : table.rows.front()) out.row.push_back(linkText(cell));
  return out;
}

// The player's team is not read from the biography but taken from the second column of the first
// row in the first games table.
std::optional<StatsMuseTeamData::Team> playerHeaderTeam(const SportsPlayerCard& card, const StatsMuseTeamData& data) {
  const auto& games = card.visuals.player.games;
  if (games.empty()) return std::nullopt;
  const ParsedTable table = ParsedTable::fromMarkdown(games.front().table);
  // The size test guards the read of cell 1 below; a row with a single cell gives no team.
  if (table.rows.empty() || table.rows.front().size() < 2) return std::nullopt;
  return data.lookupTeam(card.sport, linkText(table.rows.front()[1]));
}

// The first row holds age and measurements, the second position, number, birthplace and college.
// Missing facts are skipped, so later ones move up. The imperial value wins when both are present:
// 220 lbs with 100 kgs gives "220 lbs", and "100 kgs" appears only without the first. Height is
// shown as sent, with no unit added.
std::array<std::vector<BioFact>, 2> playerBioFacts(const PlayerBio& bio) {
  std::array<std::vector<BioFact>, 2> rows;
  if (bio.age) rows[0].push_back({"Age", std::to_string(*bio.age)});
  if (bio.heightFeetInches) {
    rows[0].push_back({"Height", *bio.heightFeetInches});
  } else if (bio.heightCentimeters) {
    rows[0].push_back({"Height", *bio.heightCentimeters});
  }
  if (bio.weightLbs) {
    rows[0].push_back({"Weight", std::to_string(*bio.weightLbs) + " lbs"});
  } else if (bio.weightKgs) {
    rows[0].push_back({"Weight", std::to_string(*bio.weightKgs) + " kgs"});
  }
  if (bio.position) rows[1].push_back({"Position", *bio.position});
  if (bio.jerseyNumber) rows[1].push_back({"Number", *bio.jerseyNumber});
  if (bio.birthplace) rows[1].push_back({"Birthplace", *bio.birthplace});
  if (bio.college) rows[1].push_back({"College", *bio.college});
  return rows;
}

// Both fact rows go into one grid, so the facts line up in columns across the two rows; the first
// fact of each shares the leading column.
ui::Node PlayerBioView(PlayerBio bio, double verticalSpacing, double horizontalSpacing) {
  return Component([bio = std::move(bio), verticalSpacing, horizontalSpacing](ui::BuildContext& ctx) {
    std::vector<ui::GridRow> rows;
    for (const std::vector<BioFact>& facts : playerBioFacts(bio)) {
      ui::GridRow row;
      for (const BioFact& fact : facts) row.cells.push_back({detailView(fact), 1, ui::UnitPoint::topLeading()});
      rows.push_back(std::move(row));
    }
    return ZorbCardInset(ui::Edge::all,
                         {Grid({.horizontalSpacing = appui::scaledMetric(ctx, horizontalSpacing),
                                .verticalSpacing = appui::scaledMetric(ctx, verticalSpacing)},
                               std::move(rows))
                              .accessibilityIdentifier("bio")});
  });
}

ui::Node PlayerRecentStatsView(std::vector<std::string> headers, std::vector<std::string> row, int maxStats,
                               ui::Color accent) {
  return Component([headers = std::move(headers), row = std::move(row), maxStats, accent](ui::BuildContext& ctx) {
    // The spacing between tiles follows the large-title text style.
    const ui::Font large = ui::Font::preferred(ui::TextStyle::largeTitle, ctx.traits().preferredContentSizeCategory);
    // Scales 8 points by the ratio of the style's size at the reader's text setting to its size
    // with no setting given. If those were 51 and 34 points, the spacing would be 8 * 51 / 34 =
    // 12.
    const double spacing = 8 * large.pointSize() / ui::Font::preferred(ui::TextStyle::largeTitle).pointSize();
    std::vector<ui::Node> tiles;
    for (const auto& [label, value] : recentStatPairs(headers, row, maxStats)) {
      // Labels work as identities because recentStatPairs returns each key at most once.
      tiles.push_back(statView(label, value, accent).id(label));
    }
    return ZorbCardInset(ui::Edge::all, {HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing},
                                                std::move(tiles))
                                             .accessibilityIdentifier("stats.tiles")});
  });
}

// Makes one titled section per table, in the order given. An empty list leaves an empty stack.
ui::Node PlayerSecondaryStatView(std::vector<TeamItemMarkdown> items) {
  return Component([items = std::move(items)](ui::BuildContext& ctx) {
    std::vector<ui::Node> sections;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Identified by scope and position, so two tables of one scope stay apart.
      sections.push_back(ZorbCardSection(items[i].scope,
                                         ParsedTableView(ParsedTable::fromMarkdown(items[i].table), listTableOptions(ctx)))
                             .id(items[i].scope + "#" + std::to_string(i)));
    }
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = appui::scaledMetric(ctx, 30)},
                  std::move(sections));
  });
}

// The two initial values only seed the state; after that the reader's choice in the segmented
// controls decides what is built.
ui::Node SportsPlayerCardView(models::ZorbCard zorbCard, SportsPlayerCard card, int initialTab, int initialList) {
  (void)zorbCard;
  return Component([card = std::move(card), initialTab, initialList](ui::BuildContext& ctx) {
    auto selectedIndex = ctx.state<int>(initialTab);
    // Kept beside the tab index rather than inside the More branch, so the chosen list doesn't
    // depend on that tab being shown.
    auto secondarySelectedIndex = ctx.state<int>(initialList);
    const SportsColorSet colors = sportsColors(card.visuals.colors);
    // Looked up again on each build, by parsing the games table; when there is no match the header
    // simply lacks the team line.
    const std::optional<StatsMuseTeamData::Team> team = playerHeaderTeam(card, sportsTeamData(ctx));
    const PlayerBio& bio = card.visuals.player.bio;

    std::vector<ui::Node> names;
    if (bio.usedName) {
      names.push_back(Text(*bio.usedName).fontWeight(ui::FontWeight::medium).lineLimit(1).accessibilityIdentifier("player.name"));
    }
    if (team) names.push_back(Text(team->name).opacity(0.5).lineLimit(1).accessibilityIdentifier("player.team"));
    // The names hold their natural width, and the tab control fits into what remains at the
    // trailing side.
    ui::Node header =
        HStack({.alignment = ui::VerticalAlignment::center},
               {ZorbCardInset(ui::Edge::all, {VStack({.alignment = ui::HorizontalAlignment::leading,
                                                      .spacing = appui::scaledMetric(ctx, 4)},
                                                     std::move(names))
                                                  .fixedSize(true, false)}),
                CardSegmentedControl(selectedIndex.binding(), {kPlayerTabs.begin(), kPlayerTabs.end()},
                                     ui::Alignment::trailing())
                    .font(ui::Font::preferred(ui::TextStyle::footnote))
                    .fixedSize(false, true)
                    .tint(colors.primary)
                    .accessibilityIdentifier("player.tabs")});

    std::vector<ui::Node> content{header};
    const int tab = selectedIndex.get();
    // The range test comes before the cast, since -1 as an unsigned index would lie far past the
    // end. An index out of range gives an empty label, which matches neither branch, so the header
    // stands alone. The reference keeps the temporary string alive to the end of the build.
    const std::string& label = tab >= 0 && tab < 2 ? kPlayerTabs[static_cast<std::size_t>(tab)] : std::string();
    // Branches are chosen by the tab's text, so a label renamed in kPlayerTabs must be renamed
    // here too, or its tab shows no content.
    if (label == "Overview") {
      // At most four tiles are asked for. The biography follows whether or not there are recent
      // stats.
      if (std::optional<RecentStats> stats = playerRecentStats(card)) {
        content.push_back(PlayerRecentStatsView(std::move(stats->headers), std::move(stats->row), 4, colors.accent));
      }
      content.push_back(PlayerBioView(bio, 12, 16));
    } else if (label == "More") {
      content.push_back(ZorbCardInset(ui::Edge::all, {SportsAnswerText(card.answer).accessibilityIdentifier("player.answer")}));
      content.push_back(CardSegmentedControl(secondarySelectedIndex.binding(),
                                             {kPlayerListTabs.begin(), kPlayerListTabs.end()}, ui::Alignment::leading())
                            .font(ui::Font::preferred(ui::TextStyle::footnote))
                            .fixedSize(false, true)
                            .tint(colors.primary)
                            .layoutPriority(1)
                            .accessibilityIdentifier("player.lists"));
      const int list = secondarySelectedIndex.get();
      // Guarded like the tab label, here with three entries.
      const std::string& listLabel =
          list >= 0 && list < 3 ? kPlayerListTabs[static_cast<std::size_t>(list)] : std::string();
      const auto& player = card.visuals.player;
      // Copies the chosen list, because the component keeps the card for later builds; the copy is
      // then moved into the view. A label that matches none of the three gives an empty list.
      std::vector<TeamItemMarkdown> items = listLabel == "Stats"   ? player.stats
                                            : listLabel == "Games" ? player.games
                                            : listLabel == "Splits" ? player.splits
                                                                    : std::vector<TeamItemMarkdown>{};
      content.push_back(ZorbCardSections({PlayerSecondaryStatView(std::move(items))}).accessibilityIdentifier("player.sections"));
    }
    // The accent tint covers the whole card, while the two segmented controls set the primary
    // colour for themselves.
    return ZorbCardContent(std::move(content)).tint(colors.accent).accessibilityIdentifier("sports.player");
  });
}

}  // namespace zorb::cards
