#include "app/cards/parsed_table.h"
#include "app/cards/stock_icon_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <string>
#include <vector>

namespace zorb::cards {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Cells = std::vector<std::string>;

// A small league table of the project's own.
const StatsMuseTeamData& fixture() {
  static const StatsMuseTeamData data = *StatsMuseTeamData::parse(R"({
    "fc": {"teams": {
      "MCI": {"name": "Manchester City", "abbreviation": "MCI", "nickname": "Citizens", "logo": "https://l/mci.png", "league": "fc"},
      "WOL": {"name": "Wolverhampton Wanderers", "abbreviation": "WOL", "logo": "", "league": "fc"}}},
    "mlb": {"teams": {}},
    "nfl": {"teams": {}},
    "nba": {"teams": {
      "BOS": {"name": "Boston Celtics", "abbreviation": "BOS", "nickname": "Celtics", "logo": "https://l/bos.png", "league": "nba"},
      "LAL": {"name": "Los Angeles Lakers", "abbreviation": "", "nickname": "", "logo": "https://l/lal.png", "league": "nba"}}}
  })");
  return data;
}

struct Logged {
  std::vector<std::string> lines;
  StatsMuseTeamData::Log log = [this](std::string_view m, foundation::LogLevel) { lines.emplace_back(m); };
};

TEST(ParsedTableTest, MarkdownLinesBecomeHeadersAndRows) {
  static const struct {
    const char* text;
    Cells headers;
    Rows rows;
  } cases[] = {
      {"", {}, {}},
      {"\n\r\n", {}, {}},
      {"| A | B |", {"A", "B"}, {}},
      {"| A | B |\nanything", {"A", "B"}, {}},
      {"| A | B |\n|---|---|\n| 1 | [x](u) |\n2|3", {"A", "B"}, {{"1", "[x](u)"}, {"2", "3"}}},
      {"A|B\r\n-|-\r\n1||3", {"A", "B"}, {{"1", "", "3"}}},
      {"A|B\n1|2\n3|4", {"A", "B"}, {{"3", "4"}}},
      {" |A|B| ", {"", "A", "B", ""}, {}},
      {"|\tA\xC2\xA0|\xE3\x80\x80" "B|", {"A", "B"}, {}},
      {"A|B\xE2\x80\xA8-\xC2\x85" "1|2", {"A", "B"}, {{"1", "2"}}},
  };
  for (const auto& c : cases) {
    ParsedTable t = ParsedTable::fromMarkdown(c.text);
    EXPECT_EQ(t.headers, c.headers) << c.text;
    EXPECT_EQ(t.rows, c.rows) << c.text;
  }
}

TEST(ParsedTableTest, FindTeamMatchesNamesInEitherDirectionButNeverOnEmptyText) {
  static const struct {
    const char* league;
    const char* text;
    const char* found;  // the team's name, or null
  } cases[] = {
      {"fc", "Man City", "Manchester City"},
      {"fc", "Wolves", "Wolverhampton Wanderers"},
      {"fc", "MCI", "Manchester City"},
      {"fc", "Citizens", "Manchester City"},
      {"nba", "Boston Celtics win again", "Boston Celtics"},
      {"nba", "Lakers", "Los Angeles Lakers"},
      {"nba", "Los Angeles Lakers", "Los Angeles Lakers"},
      {"nba", "Zebras", nullptr},
      {"nba", "", nullptr},
      {"fc", "", nullptr},
      {"NBA", "BOS", nullptr},
      {"nhl", "BOS", nullptr},
  };
  for (const auto& c : cases) {
    auto team = fixture().findTeam(c.league, c.text);
    if (c.found) {
      ASSERT_TRUE(team) << c.league << " " << c.text;
      EXPECT_EQ(team->name, c.found) << c.text;
    } else {
      EXPECT_FALSE(team) << c.league << " '" << c.text << "' found " << team->name;
    }
  }
  EXPECT_TRUE(fixture().lookupTeam("nba", "BOS"));
  EXPECT_FALSE(fixture().lookupTeam("nba", "bos"));
}

TEST(ParsedTableTest, TeamColumnGivesOneEntryPerRow) {
  Logged logged;
  ParsedTable t = ParsedTable::fromMarkdown(
      "| Rank | TEAM | W |\n|--|--|--|\n| 1 | [Boston Celtics](https://x) | 60 |\n| 2 | Zebras | 1 |\n| 3 |\n| 4 | [Zebras | 2 |");
  std::vector<StatsMuseTeamData::Team> teams = t.teamColumnEntries("nba", fixture(), logged.log);
  ASSERT_EQ(teams.size(), 4u);
  EXPECT_EQ(teams[0].abbreviation, "BOS");
  EXPECT_EQ(teams[1], StatsMuseTeamData::Team{}) << "unknown team";
  EXPECT_EQ(teams[2], StatsMuseTeamData::Team{}) << "row too short for the team column";
  EXPECT_EQ(teams[3], StatsMuseTeamData::Team{}) << "'[Zebras' is looked up as written";
  EXPECT_EQ(fixture().findTeam("nba", "[BOS")->abbreviation, "BOS") << "a text ending with an abbreviation matches";
  EXPECT_TRUE(logged.lines.empty());

  ParsedTable clubs = ParsedTable::fromMarkdown("Rank|Club|Pts\n-|-|-\n1|a|3\n2|b|2\n3|c|1");
  EXPECT_EQ(clubs.teamColumnEntries("fc", fixture(), logged.log), std::vector<StatsMuseTeamData::Team>(3));
  EXPECT_EQ(logged.lines, std::vector<std::string>{R"(No team column: ["Rank", "Club", "Pts"])"});
}

TEST(ParsedTableTest, TeamRecordsBecomeGameSides) {
  StatsMuseTeamData::Team wolves = *fixture().lookupTeam("fc", "WOL");
  BoxscoreTeam side = wolves.boxscoreTeam("3-1", 2);
  EXPECT_EQ(side.logo, kTeamPlaceholderURL) << "an empty logo text is no address";
  EXPECT_EQ(side.score, 2);
  EXPECT_TRUE(side.teamStats && side.teamStats->empty());
  EXPECT_EQ(fixture().lookupTeam("fc", "MCI")->teamInfo().logo, "https://l/mci.png");
}

TEST(ParsedTableTest, ScoreAndScheduleRowsReadTheirCells) {
  Logged logged;
  const StatsMuseTeamData::Team city = *fixture().lookupTeam("fc", "MCI");
  auto game = boxscoreItemFromTableRow("fc", city, {"Mar 1", "Away", "[Wolves](u)", "W 3-1", "x"}, fixture());
  ASSERT_TRUE(game);
  EXPECT_EQ(game->date, "Mar 1");
  EXPECT_EQ(game->status, "Final");
  EXPECT_EQ(game->homeTeam.name, "Manchester City");
  EXPECT_EQ(game->homeTeam.score, 3);
  EXPECT_EQ(game->awayTeam.name, "Wolverhampton Wanderers");
  EXPECT_EQ(game->awayTeam.score, 1);
  const Cells bad[] = {
      {"Mar 1", "Away", "Wolves", "W 3-1"},
      {"Mar 1", "Away", "Wolves", "W 3-1", "x", "y"},
      {"Mar 1", "Away", "Wolves", "W 3:1", "x"},
      {"Mar 1", "Away", "Boston Celtics", "W 3-1", "x"},
  };
  for (const auto& row : bad) EXPECT_FALSE(boxscoreItemFromTableRow("fc", city, row, fixture())) << row[3];

  auto next = matchRowToUpcomingScheduleItem("fc", city, {"Apr 2", "Home", "[MCI](u)", "3:00 PM", "a", "b"}, fixture(),
                                             logged.log);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->time, "3:00 PM");
  EXPECT_EQ(next->awayTeam.name, "Manchester City");
  EXPECT_FALSE(next->network);
  EXPECT_FALSE(matchRowToUpcomingScheduleItem("fc", city, {"Apr 2", "H", "Nobody", "3 PM"}, fixture(), logged.log));
  EXPECT_TRUE(logged.lines.empty()) << "an unknown opponent is not logged";
  EXPECT_FALSE(matchRowToUpcomingScheduleItem("fc", city, {"Apr 2", "H \"q\"", "x"}, fixture(), logged.log));
  EXPECT_EQ(logged.lines, std::vector<std::string>{R"(matchRowToUpcomingScheduleItem: invalid row ["Apr 2", "H \"q\"", "x"])"});
}

TEST(ParsedTableTest, EventsSplitByTeamAndGoalLines) {
  std::vector<Event> events = {
      {.type = "goal", .minute = "12'", .team = "Home", .player = "Ann"},
      {.type = "yellow_card", .minute = "30'", .team = "Home", .player = "Bea"},
      {.type = "goal", .minute = "40'", .team = "Away", .player = "Cid"},
      {.type = "goal", .minute = "50'", .team = "home", .player = "Dot"},
      {.type = "goal", .team = "Home", .player = "Eve"},
      {.type = "substitution", .team = "Home"},
      {.type = "penalty_goal", .minute = "80'", .team = "Home", .player = "Ann"},
  };
  ParsedTeamEvents split = ParsedTeamEvents::fromEvents(events, "Home", "Away");
  ASSERT_EQ(split.homeTeamEvents.size(), 4u);
  ASSERT_EQ(split.awayTeamEvents.size(), 1u);
  EXPECT_EQ(goalScorerLines(split.homeTeamEvents), std::vector<std::string>{"Ann 12', 80' (P)"});
  EXPECT_EQ(goalScorerLines(split.awayTeamEvents), std::vector<std::string>{"Cid 40'"});
}

TEST(ParsedTableTest, AMissingOrBrokenTeamFileGivesEmptyLeagues) {
  Logged logged;
  StatsMuseTeamData missing = StatsMuseTeamData::load("/nonexistent/statsMuseTeamData.json", logged.log);
  EXPECT_TRUE(missing.teams("nba").empty());
  EXPECT_EQ(logged.lines, std::vector<std::string>{"No statsMuseTeamData.json"});
  EXPECT_FALSE(StatsMuseTeamData::parse(R"({"fc": {"teams": {"X": {"name": 1}}}})").ok());
  EXPECT_FALSE(StatsMuseTeamData::parse("[" + std::string(1000, '[')).ok());
  EXPECT_FALSE(StatsMuseTeamData::shared().teams("nba").empty()) << "the shipped table loads";
}

TEST(ParsedTableTest, StockIconMapLoadsOnceAndAMissingOrBrokenFileGivesAnEmptyMap) {
  EXPECT_EQ(stockIconMap().count("AAPL"), 1u) << "the shipped map";
  EXPECT_EQ(stockIconMap().count("aapl"), 0u) << "exact lookups";
  const auto folder = std::filesystem::temp_directory_path() / ("icon-map-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "other.txt") << "x";
  Logged missing;
  EXPECT_TRUE(loadStockIconMap(folder, missing.log).empty());
  EXPECT_EQ(missing.lines, (std::vector<std::string>{"No stockIconMap.json", R"(Files in bundle: ["other.txt"])"}));
  std::ofstream(folder / "stockIconMap.json") << R"({"AAPL": 5})";
  Logged broken;
  EXPECT_TRUE(loadStockIconMap(folder, broken.log).empty());
  ASSERT_EQ(broken.lines.size(), 1u);
  EXPECT_EQ(broken.lines[0].rfind("stockIconMap.json error decoding: ", 0), 0u);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zorb::cards
