// The sports card views through their inputs and state: result texts, the
// card colours in light and dark, name lines, headline tiles, biography
// facts, the player's header team, schedule de-duplication and expansion,
// standings logos per row, the team card's highlighted row and segments,
// tab choices kept across switches, and each kind through the dispatcher.
#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/cards/kinds/sports/data/sports_sample_cards.h"
#include "app/cards/kinds/sports/views/boxscore_card_view.h"
#include "app/cards/kinds/sports/views/player_card_view.h"
#include "app/cards/kinds/sports/views/schedule_card_view.h"
#include "app/cards/kinds/sports/views/score_rows.h"
#include "app/cards/kinds/sports/views/sports_card_style.h"
#include "app/cards/kinds/sports/views/sports_card_view.h"
#include "app/cards/kinds/sports/views/sports_screens.h"
#include "app/cards/kinds/sports/views/standings_card_view.h"
#include "app/cards/kinds/sports/views/team_card_view.h"
#include "app/ui/app_environment.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/label.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::cards {
namespace {

using namespace ui::nodes;

// The measurer is built at the first call and lives as long as the process, so each Screen can
// keep a plain pointer to the same one. The first dereference opens what create returned, the
// second reaches the measurer it holds.
const ui::FreeTypeTextMeasurer& fonts() {
  static auto measurer = ui::FreeTypeTextMeasurer::create();
  return **measurer;
}

// Day labels are counted in UTC, the zone the samples are written in.
class UtcZone : public ::testing::Environment {
 public:
  // ICU takes ownership of the zone passed to adoptDefault, so nothing here deletes it. The
  // setting is process-wide, and the day labels the tests expect, such as "Today" and "Yesterday",
  // depend on it being in place before the first test runs.
  void SetUp() override { icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC")); }
};
// The initializer of this constant does the registering: it runs before main, and so before the
// tests start, which is when GoogleTest needs to know its environments. GoogleTest owns the object
// from then on, so it must not be deleted here.
const auto* const kUtc = ::testing::AddGlobalTestEnvironment(new UtcZone);

// This is a Friday, and the expected labels are counted from it: 2025-03-13 reads "Yesterday" and
// 2025-03-23, nine days on, reads "Sun, Mar 23". Moving the sample clock means working those texts
// out again.
const foundation::Date kNow = foundation::Date::fromUnixSeconds(kSportsSampleNow);  // 2025-03-14 12:00 UTC

// A small team table of our own: two basketball teams and one club.
const StatsMuseTeamData& fixtureTeams() {
  // Screen hands the address of this table to the view environment, so it has to be static. Its
  // gaps matter as much as its entries: the team card test counts rows on the Knicks being absent,
  // so adding them here changes that count.
  static const StatsMuseTeamData data = *StatsMuseTeamData::parse(R"({
    "fc": {"teams": {"MCI": {"name": "Manchester City", "abbreviation": "MCI", "logo": "https://l/mci.png", "league": "fc"}}},
    "mlb": {"teams": {}}, "nfl": {"teams": {}},
    "nba": {"teams": {
      "BOS": {"name": "Boston Celtics", "abbreviation": "BOS", "logo": "https://l/bos.png", "league": "nba"},
      "LAL": {"name": "Los Angeles Lakers", "abbreviation": "LAL", "logo": "https://l/lal.png", "league": "nba"}}}})");
  return data;
}

// Collects the text of each view that has some and is visible at that moment. Because of the
// visibility check, a negative expectation through shows also holds for a view that is still in
// the tree but hidden.
std::vector<std::string> shownTexts(ui::TestApp& app) {
  std::vector<std::string> out;
  for (ui::View* v : app.findAll([](const ui::View& view) { return !ui::shownText(view).empty(); })) {
    if (app.isVisible(*v)) out.push_back(ui::shownText(*v));
  }
  return out;
}

// The label that draws the view with identifier `id`.
const ui::Label* labelOf(ui::TestApp& app, const char* id) {
  // The identifier may belong to a view that wraps the label, so the search goes on from that view
  // to the first Label it finds. The result is null both when the identifier is missing and when
  // no label is found, so callers check it before reading the layout.
  ui::View* view = app.find(ui::byId(id));
  if (!view) return nullptr;
  return dynamic_cast<const ui::Label*>(
      app.find([](const ui::View& v) { return dynamic_cast<const ui::Label*>(&v) != nullptr; }, view));
}

// Compares whole strings, so a two-line result such as "Final\nYesterday" has to be the text of
// one view, and "112" is not satisfied by a view that shows "112 kgs".
bool shows(ui::TestApp& app, const std::string& text) {
  for (const std::string& t : shownTexts(app)) {
    if (t == text) return true;
  }
  return false;
}

// `node` in a test window with the fixture teams, the samples' day, a badge
// pipeline and a log that collects its lines.
struct Screen {
  // Builds the window and sets the node as its root in one go, so a test can look for views
  // straight after construction. The log sink captures this, so a Screen must stay where it was
  // constructed: moving it would leave the sink writing to the old object.
  explicit Screen(ui::Node node, ui::Size size = {390, 844}, bool dark = false) {
    ui::TraitCollection traits;
    traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.screen = size, .traits = traits, .measurer = &fonts()});
    appui::AppEnvironment::Log collect = [this](std::string_view m, foundation::LogLevel) { log.emplace_back(m); };
    // The Spacer takes the height the card leaves over, so the card is laid out at its own height
    // instead of being alone in an 844-high window. The team table goes in by address, while the
    // log sink is handed over as a function.
    app->setRoot(withSportsReviewEnvironment(VStack({std::move(node), Spacer()}))
                     .environment(sportsTeamDataKey(), &fixtureTeams())
                     .environment(appui::AppEnvironment::log(), collect));
    app->advance(1);
  }
  // Finds the control by its exact text and taps the middle of its frame in window coordinates. A
  // fatal assertion needs a function returning void and leaves just this helper, so after a
  // missing control the calling test still runs on to its next expectations.
  void tapText(const std::string& text) {
    ui::View* v = app->find(ui::byText(text));
    ASSERT_NE(v, nullptr) << text;
    // The card's border lies over the whole card; the tap must reach the control.
    app->tap(app->frameInWindow(*v).center());
    // Lets the state change from the tap reach the views, so the caller can check the new texts
    // and rows at once.
    app->advance(1);
  }
  std::unique_ptr<ui::TestApp> app;
  std::vector<std::string> log;
};

// Resolves the colour for one appearance and packs it as 0xRRGGBB, leaving alpha out. Channels are
// rounded rather than cut because a value such as 29/255 may come back a hair under 29 after the
// multiplication, and cutting would turn 0x1D into 0x1C.
std::uint32_t rgbOf(const ui::Color& color, bool dark) {
  ui::TraitCollection traits;
  traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  const ui::Color c = color.resolved(traits);
  auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
  return channel(c.red()) << 16 | channel(c.green()) << 8 | channel(c.blue());
}

// The lift adds one amount to all three channels, and darker colours get more. 1D428A is 29, 66,
// 138 and becomes 118, 155, 227, which is 89 more each. 000080 gains 138, where blue would reach
// 266 and is held at 255. Black gains 153 and becomes 999999. Text that gives no colour is treated
// as black, so it is lifted the same way.
TEST(SportsViewsTest, CardColoursReadTheLowSixDigitsAndLiftDarkColoursInTheDarkAppearance) {
  static const struct {
    const char* text;
    std::uint32_t light;
    std::uint32_t dark;
  } cases[] = {
      {"#1D428A", 0x1D428A, 0x769BE3},  // luma below 0.5: every channel lifted
      {"1D428A", 0x1D428A, 0x769BE3},
      {"FF1D428A", 0x1D428A, 0x769BE3},  // only the last six digits count
      {"000080", 0x000080, 0x8A8AFF},
      {"FFD700", 0xFFD700, 0xFFD700},  // light colours stay
      {"", 0x000000, 0x999999},
      {"navy", 0x000000, 0x999999},
      {"-1D428A", 0x000000, 0x999999},  // negative: no colour, drawn black
  };
  // The primary colour must resolve to the same value in both appearances, and the accent alone
  // may differ in the dark one. The colour space needs its own check because rgbOf compares
  // channel numbers, which would be equal for the same digits in another space.
  for (const auto& c : cases) {
    const SportsColorSet colors = sportsColors({c.text, "FFFFFF"});
    EXPECT_EQ(rgbOf(colors.primary, false), c.light) << c.text;
    EXPECT_EQ(rgbOf(colors.primary, true), c.light) << c.text << " strip and capsules stay plain";
    EXPECT_EQ(rgbOf(colors.accent, false), c.light) << c.text;
    EXPECT_EQ(rgbOf(colors.accent, true), c.dark) << c.text;
    EXPECT_EQ(colors.primary.colorSpace(), ui::ColorSpace::displayP3);
  }
}

// The first space becomes the line break and the rest of the name stays as it is, so a double
// space leaves one at the start of the second line. A name without a space gets no break, but from
// 12 characters on it is allowed two lines.
TEST(SportsViewsTest, FullRowNamesBreakAfterTheFirstWordOrByLength) {
  static const struct {
    const char* name;
    const char* text;
    int lines;
  } cases[] = {
      {"Golden State Warriors", "Golden\nState Warriors", 2},
      {"Nuggets", "Nuggets", 1},
      {"Abcdefghijk", "Abcdefghijk", 1},    // 11 characters
      {"Abcdefghijkl", "Abcdefghijkl", 2},  // 12 characters
      {"Real  Madrid", "Real\n Madrid", 2},  // an empty word keeps its space
      {"", "", 1},
  };
  for (const auto& c : cases) {
    const TeamNameLines lines = teamNameLines(c.name);
    EXPECT_EQ(lines.text, c.text) << c.name;
    EXPECT_EQ(lines.lineLimit, c.lines) << c.name;
  }
  // Puts a two-line name and a one-line name in the same row, to show that the labels really draw
  // the number of lines teamNameLines asks for and that neither side forces its count on the
  // other.
  Screen s(ScoreItemView({std::nullopt, "Golden State Warriors", 102, "Final\nToday", std::nullopt, "Nuggets", 99}));
  ui::TestApp& app = *s.app;
  ASSERT_TRUE(labelOf(app, "score.teamA.name") && labelOf(app, "score.teamB.name"));
  EXPECT_EQ(labelOf(app, "score.teamA.name")->textLayout().lines.size(), 2u) << "two lines against one";
  EXPECT_EQ(labelOf(app, "score.teamB.name")->textLayout().lines.size(), 1u);
  EXPECT_NEAR(app.frameInWindow(*app.find(ui::byId("score.teamA.logo"))).width(), 42, 0.5);
  EXPECT_TRUE(app.find(ui::byId("score.teamA.score")) && app.find(ui::byId("score.teamB.score")));
  EXPECT_TRUE(shows(app, "102") && shows(app, "99"));
}

// In a phone-wide card the big scores leave the names narrow columns: the
// names shrink, down to their limit, before a word breaks or truncates.
TEST(SportsViewsTest, FullRowNamesShrinkInsteadOfBreakingWords) {
  static const struct {
    const char* teamA;
    const char* teamB;
  } cases[] = {
      {"Los Angeles Lakers", "Boston Celtics"},           // words under the 0.3 limit
      {"Arsenal", "Manchester City"},
      {"Wolverhampton", "Borussia Mönchengladbach"},  // one long word: 2 lines at 0.5
  };
  for (const auto& c : cases) {
    Screen s(ScoreItemView({std::nullopt, c.teamA, 112, "Final\nYesterday", std::nullopt, c.teamB, 104}));
    for (const char* id : {"score.teamA.name", "score.teamB.name"}) {
      const ui::Label* label = labelOf(*s.app, id);
      ASSERT_NE(label, nullptr) << id;
      // The layout tells two failures apart: truncated means text was cut off, wordsSplit means a
      // word was broken across lines. A name has to avoid both, and the half point allowed at the
      // window's right edge absorbs rounding.
      const ui::TextLayout layout = label->textLayout();
      EXPECT_FALSE(layout.truncated) << c.teamA << " / " << c.teamB << ": " << id;
      EXPECT_FALSE(layout.wordsSplit) << c.teamA << " / " << c.teamB << ": " << id;
      EXPECT_LE(s.app->frameInWindow(*label).maxX(), 390 + 0.5) << id;
    }
  }
}

TEST(SportsViewsTest, CompactRowKeepsItsResultColumnWideAndItsDividerPastIt) {
  // Team A has no score here and team B has 3. A missing score must build no view at all, which is
  // what lets the remaining one sit in the middle of the row. The divider is expected to reach 4
  // past the result column at the top and at the bottom.
  Screen s(ScoreItemCompactView({std::nullopt, "Boston Celtics", std::nullopt, "Today\n7:30 PM", std::nullopt,
                                 "New York Knicks", 3}));
  ui::TestApp& app = *s.app;
  const ui::Rect column = app.frameInWindow(*app.find(ui::byId("compact.resultColumn")));
  const ui::Rect divider = app.frameInWindow(*app.find(ui::byId("compact.divider")));
  const ui::Rect result = app.frameInWindow(*app.find(ui::byId("compact.result")));
  EXPECT_GE(column.width(), 96 + 14 - 0.5) << "at least 96 wide behind a 14 leading padding";
  EXPECT_NEAR(result.maxX(), column.maxX(), 0.5) << "the lines sit at the trailing edge";
  EXPECT_NEAR(divider.minX(), column.minX(), 0.5);
  EXPECT_NEAR(column.minY() - divider.minY(), 4, 0.5);
  EXPECT_NEAR(divider.maxY() - column.maxY(), 4, 0.5);
  EXPECT_FALSE(app.find(ui::byId("compact.teamA.score")));
  const ui::Rect score = app.frameInWindow(*app.find(ui::byId("compact.teamB.score")));
  const ui::Rect row = app.frameInWindow(*app.find(ui::byId("compact.row")));
  EXPECT_NEAR(score.center().y, row.center().y, 1) << "one score sits in the middle, not beside team B";
  EXPECT_NEAR(app.frameInWindow(*app.find(ui::byId("compact.teamA.logo"))).width(), 20, 0.5);
}

// A long result (a date the server writes out in words) keeps its natural
// width behind the divider: the team names give way, not the result.
TEST(SportsViewsTest, CompactRowGivesALongResultItsWholeWidthBehindTheDivider) {
  // The window is 330 wide instead of the default 390, so the long result and the names really
  // compete for room. With a wider window the test could pass without the names giving way.
  Screen s(ScoreItemCompactView({std::nullopt, "New York Knicks", std::nullopt, "Play-in, to be decided", std::nullopt,
                                 "Boston Celtics", std::nullopt}),
           {330, 400});
  ui::TestApp& app = *s.app;
  const ui::Rect divider = app.frameInWindow(*app.find(ui::byId("compact.divider")));
  const ui::Rect result = app.frameInWindow(*app.find(ui::byId("compact.result")));
  const ui::Rect column = app.frameInWindow(*app.find(ui::byId("compact.resultColumn")));
  const ui::Rect teamA = app.frameInWindow(*app.find(ui::byId("compact.teamA.name")));
  EXPECT_GE(result.minX(), divider.maxX() + 14 - 0.5) << "the result starts past the divider and its padding";
  EXPECT_LE(result.maxX(), column.maxX() + 0.5);
  EXPECT_LE(column.maxX(), 330 + 0.5) << "the row stays inside the window";
  EXPECT_LE(teamA.maxX(), divider.minX() + 0.5) << "the names end before the divider";
}

TEST(SportsViewsTest, BoxScoresShowStatusAndDayWithTheirSportsSection) {
  // An unset status reads "Score", while a status that is present but empty stays empty and leaves
  // a blank first line. A date that is not a calendar day is shown as it was written, so "opening
  // night" passes through unchanged.
  BoxscoreItem game;
  game.date = "2025-03-14";
  EXPECT_EQ(boxscoreResultText(game, kNow), "Score\nToday");
  game.status = "Final";
  game.date = "2025-03-13";
  EXPECT_EQ(boxscoreResultText(game, kNow), "Final\nYesterday");
  game.status = "";
  game.date = "opening night";
  EXPECT_EQ(boxscoreResultText(game, kNow), "\nopening night");

  const models::ZorbCard fc = sportsSampleCard(footballBoxscoreSample());
  {
    // Scorers are looked up inside the home or away column, not in the whole window, so a goal
    // listed on the wrong side fails. The minutes of one player are joined on a single line, with
    // the penalty mark after the minute it belongs to.
    Screen s(SportsCardView(fc, sportsPayload(fc)));
    EXPECT_TRUE(shows(*s.app, "Final\nYesterday"));
    // Home scorers lead, away scorers trail; goals without a minute and
    // other events are left out.
    EXPECT_TRUE(s.app->find(ui::byText("Saka 12', 58' (P)"), s.app->find(ui::byId("scorers.home"))));
    EXPECT_TRUE(s.app->find(ui::byText("Martinelli 77'"), s.app->find(ui::byId("scorers.home"))));
    EXPECT_TRUE(s.app->find(ui::byText("Haaland 34'"), s.app->find(ui::byId("scorers.away"))));
    EXPECT_FALSE(s.app->find(ui::byText("Odegaard")));
    EXPECT_FALSE(s.app->find(ui::byText("Rodri 40'")));
    // A two-line result beside two full names keeps the row inside the
    // phone's width, both names whole.
    const ui::Rect card = s.app->frameInWindow(*s.app->find(ui::byId("sports.boxscore")));
    EXPECT_GE(card.minX(), 0);
    EXPECT_LE(card.maxX(), 390);
    EXPECT_TRUE(shows(*s.app, "Arsenal"));
  }
  // The same game under other sport keys: the score row alone.
  for (const char* sport : {"FC", "nfl"}) {
    // Works on a copy so that only the sport key changes while the game data stays equal. Sport
    // keys are compared with their case: "FC" does not count as football here, just as "nfl" does
    // not, and the scorers section is left out for both.
    SportsBoxscoreCard card = *sportsPayload(fc).as<SportsBoxscoreCard>();
    card.sport = sport;
    Screen s(SportsBoxscoreCardView(fc, card));
    EXPECT_FALSE(s.app->find(ui::byId("scorers"))) << sport;
    EXPECT_TRUE(s.app->find(ui::byId("score.row"))) << sport;
  }
  // Basketball: the summary's first five rows, then the expand control.
  const models::ZorbCard nba = sportsSampleCard(basketballBoxscoreSample());
  // D. White is checked before the tap, because afterwards the longer table is open. One tap is
  // enough to bring in the later rows and to turn the control into "Show less".
  Screen s(SportsCardView(nba, sportsPayload(nba)));
  EXPECT_TRUE(shows(*s.app, "Score\nToday"));
  EXPECT_TRUE(shows(*s.app, "A. Reaves"));
  EXPECT_FALSE(shows(*s.app, "D. White"));
  s.tapText("Show more");
  EXPECT_TRUE(shows(*s.app, "K. Porzingis"));
  EXPECT_TRUE(shows(*s.app, "Show less"));
}

TEST(SportsViewsTest, HeadlineTilesFollowTheFixedOrderAndLeaveOutKeysWithoutACell) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Tiles follow the priority list rather than the column order, which is why columns A, G, M come
  // out as M, G, A. Headers must match exactly, so "pts" and " PTS" are passed over, and of two
  // equal headers the first wins, giving "c". A header past the end of a short row is skipped, so
  // a row with one cell yields one tile.
  static const struct {
    const char* name;
    std::vector<std::string> headers, row;
    int max;
    Pairs tiles;
  } cases[] = {
      {"four of seven", {"GP", "MIN", "PTS", "REB", "AST", "STL", "FG%"}, {"1", "2", "3", "4", "5", "6", "7"}, 4,
       {{"PTS", "3"}, {"REB", "4"}, {"AST", "5"}, {"FG%", "7"}}},
      {"two", {"GP", "MIN", "PTS", "REB", "AST"}, {"1", "2", "3", "4", "5"}, 2, {{"PTS", "3"}, {"REB", "4"}}},
      {"list order", {"A", "G", "M"}, {"1", "2", "3"}, 4, {{"M", "3"}, {"G", "2"}, {"A", "1"}}},
      {"exact headers", {"pts", " PTS", "PTS", "PTS"}, {"a", "b", "c", "d"}, 4, {{"PTS", "c"}}},
      {"none", {"PTS"}, {"1"}, 0, {}},
      {"short row", {"PTS", "REB", "AST"}, {"30"}, 4, {{"PTS", "30"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(recentStatPairs(c.headers, c.row, c.max), c.tiles) << c.name;
}

TEST(SportsViewsTest, BiographyFactsPreferImperialUnitsAndCloseGaps) {
  auto facts = [](PlayerBio bio) { return playerBioFacts(bio); };
  // When both units are present the imperial value wins for height and for weight, and the metric
  // one is not listed beside it.
  PlayerBio both;
  both.heightFeetInches = "6-6";
  both.heightCentimeters = "198";
  both.weightLbs = 250;
  both.weightKgs = 113;
  EXPECT_EQ(facts(both)[0], (std::vector<BioFact>{{"Height", "6-6"}, {"Weight", "250 lbs"}}));
  // A value that is present counts even when it is zero or empty, so age 0 is listed, as is the
  // empty jersey number further down. Height is text and is passed on unchanged, so "198" gains no
  // unit, whereas the weight is a number and gets " kgs" added.
  PlayerBio metric;
  metric.age = 0;
  metric.heightCentimeters = "198";
  metric.weightKgs = 113;
  EXPECT_EQ(facts(metric)[0], (std::vector<BioFact>{{"Age", "0"}, {"Height", "198"}, {"Weight", "113 kgs"}}));
  PlayerBio second;
  second.position = "Guard";
  second.jerseyNumber = "";
  second.college = "Duke";
  second.nationality = "USA";
  EXPECT_TRUE(facts(second)[0].empty());
  EXPECT_EQ(facts(second)[1], (std::vector<BioFact>{{"Position", "Guard"}, {"Number", ""}, {"College", "Duke"}}));
}

TEST(SportsViewsTest, PlayerHeaderTeamAndTilesComeFromTheFirstTables) {
  const models::ZorbCard card = sportsSampleCard(playerSample());
  // The steps below change one copy in turn, so their order matters. The sport key goes back to
  // "nba" before the games table is replaced; otherwise the missing team would be explained by the
  // key and the short row would go untested.
  SportsPlayerCard player = *sportsPayload(card).as<SportsPlayerCard>();
  EXPECT_EQ(playerHeaderTeam(player, fixtureTeams())->name, "Los Angeles Lakers") << "a linked cell by its text";
  std::optional<RecentStats> stats = playerRecentStats(player);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->row.front(), "2024-25");
  EXPECT_EQ(stats->headers.front(), "Season");
  player.sport = "NBA";
  EXPECT_FALSE(playerHeaderTeam(player, fixtureTeams()));
  player.sport = "nba";
  // The Team column is the second one, but the row has a single cell. The lookup has to answer
  // with no team here instead of reading past the end of the row.
  player.visuals.player.games.front().table = "|Date|Team|\n|-|-|\n|Mar 13|";
  EXPECT_FALSE(playerHeaderTeam(player, fixtureTeams())) << "a first row of one cell";
  // A table with a header but no rows has no first row to take figures from, so there are no
  // recent stats at all rather than a set with empty values.
  player.visuals.player.stats.front().table = "|PTS|\n|-|";
  EXPECT_FALSE(playerRecentStats(player));
}

// Four tiles share a phone's row: a value such as "25.4" shrinks in its
// tile instead of being cut to "2…".
TEST(SportsViewsTest, HeadlineTilesShrinkTheirValuesRatherThanCutThem) {
  const models::ZorbCard card = sportsSampleCard(playerSample());
  Screen s(SportsCardView(card, sportsPayload(card)));
  for (const char* id : {"stat.PTS", "stat.REB", "stat.AST", "stat.FG%"}) {
    const ui::Label* value = labelOf(*s.app, id);
    ASSERT_NE(value, nullptr) << id;
    EXPECT_FALSE(value->textLayout().truncated) << id << ": " << value->text();
  }
}

TEST(SportsViewsTest, PlayerCardKeepsBothTabChoicesAcrossSwitches) {
  const models::ZorbCard card = sportsSampleCard(playerSample());
  // Two choices are at work: Overview or More for the card, and the list shown within More. The
  // taps choose Games, leave for Overview and come back. If the list choice were lost on leaving
  // More, "Season averages" would show again at the end.
  Screen s(SportsCardView(card, sportsPayload(card)));
  ui::TestApp& app = *s.app;
  EXPECT_TRUE(shows(app, "LeBron James"));
  EXPECT_TRUE(shows(app, "Los Angeles Lakers"));
  EXPECT_TRUE(app.find(ui::byId("stat.PTS")) && app.find(ui::byId("stat.FG%")));
  EXPECT_FALSE(app.find(ui::byId("stat.STL")));
  EXPECT_TRUE(shows(app, "206 cm"));
  EXPECT_TRUE(shows(app, "113 kgs"));
  s.tapText("More");
  EXPECT_TRUE(shows(app, "Season averages"));
  EXPECT_TRUE(shows(app, "Career")) << "the second statistics table shows only here";
  s.tapText("Games");
  EXPECT_TRUE(shows(app, "Last games"));
  s.tapText("Overview");
  EXPECT_TRUE(app.find(ui::byId("bio")));
  s.tapText("More");
  EXPECT_TRUE(shows(app, "Last games")) << "the list chosen before is still chosen";
  EXPECT_FALSE(shows(app, "Season averages"));
}

TEST(SportsViewsTest, AnswersDrawServerMarkdownInlineAndTextVerbatim) {
  const ui::Font body = ui::Font::preferred(ui::TextStyle::body);
  // The percent sign and "%@" must come through as plain text, not as format placeholders.
  // Attribute positions count in the text without its markup: "Up " fills 0 to 2, so position 3 is
  // the first bold character, the 1 of "100%".
  const ui::AttributedString s = inlineMarkdown("Up **100%** of %@ and `x`", body);
  EXPECT_EQ(s.string(), "Up 100% of %@ and x");
  EXPECT_EQ(s.attributes(3).font->weight(), ui::FontWeight::bold);
  EXPECT_EQ(s.attributes(0).font->weight(), body.weight());
  EXPECT_EQ(inlineMarkdown("", body).string(), "");

  // The second value is the markdown. Without it the text is drawn as it stands, asterisks and
  // brackets included. Being present decides, not being filled, so empty markdown draws nothing
  // and does not fall back to the text.
  Screen verbatim(SportsAnswerText({"Arsenal *lead* [x]", std::nullopt}));
  EXPECT_TRUE(shows(*verbatim.app, "Arsenal *lead* [x]"));
  Screen empty(SportsAnswerText({"unused", ""}));
  EXPECT_FALSE(shows(*empty.app, "unused")) << "present but empty markdown wins over the text";
}

TEST(SportsViewsTest, ScheduleDropsRepeatedGamesBeforeCountingAndExpands) {
  const models::ZorbCard card = sportsSampleCard(scheduleSample());
  const SportsScheduleCard& schedule = *sportsPayload(card).as<SportsScheduleCard>();
  // Duplicates go before anything is counted, and the remaining games keep their order. The result
  // text then depends on how near the day is: a name for today and tomorrow, a weekday for a near
  // date, and the written text where it is not a date. A time, when present, adds a second line.
  const std::vector<ScheduleItem> kept = uniqueScheduleItems(schedule.visuals.schedule.scheduled);
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_EQ(kept[0].network, "ESPN") << "the first of a repeated game stays";
  EXPECT_EQ(scheduleScoreItem(kept[0], kNow).result, "Today\n7:30 PM");
  EXPECT_EQ(scheduleScoreItem(kept[1], kNow).result, "Tomorrow");
  EXPECT_EQ(scheduleScoreItem(kept[2], kNow).result, "Tuesday\n8:00 PM");
  EXPECT_EQ(scheduleScoreItem(kept[4], kNow).result, "Play-in, to be decided");
  // Copies today's game and moves it nine days ahead, too far for a bare weekday, so the label
  // becomes a short date. Clearing the time is what brings the result down to one line.
  ScheduleItem far = kept[0];
  far.date = "2025-03-23";
  far.time.reset();
  EXPECT_EQ(scheduleScoreItem(far, kNow).result, "Sun, Mar 23");
  EXPECT_FALSE(scheduleScoreItem(kept[0], kNow).teamAScore || scheduleScoreItem(kept[0], kNow).teamBScore);

  Screen s(SportsCardView(card, sportsPayload(card)));
  ui::TestApp& app = *s.app;
  auto rows = [&] { return app.findAll(ui::byId("compact.row")).size(); };
  EXPECT_EQ(rows(), 3u);
  const ui::Rect strip = app.frameInWindow(*app.find(ui::byId("sports.strip")));
  EXPECT_NEAR(strip.height(), 6, 0.01);
  s.tapText("Show more");
  EXPECT_EQ(rows(), 5u);
  s.tapText("Show less");
  EXPECT_EQ(rows(), 3u);

  // Four entries with one repeat are three games, exactly what the collapsed list shows. If the
  // repeat were counted, there would seem to be a fourth game and "Show more" would appear with
  // nothing to reveal.
  SportsScheduleCard three = schedule;
  three.visuals.schedule.scheduled.resize(4);  // the repeat and three games
  Screen t(SportsScheduleCardView(card, three));
  EXPECT_EQ(t.app->findAll(ui::byId("compact.row")).size(), 3u);
  EXPECT_FALSE(t.app->find(ui::byText("Show more")));
}

TEST(SportsViewsTest, StandingsRowsCarryTheLogoOfTheirTeamCell) {
  // The result holds one entry per table row in row order, with an empty string where there is no
  // logo, so logos and rows stay aligned. A linked cell is matched by its text, "Lakers" finds the
  // team by its short name, and the last row has no team cell at all.
  const ParsedTable table = ParsedTable::fromMarkdown(
      "|Rank|Team|W|\n|-|-|-|\n|1|[Boston Celtics](https://x)|60|\n|2|Unknown|50|\n|3|Lakers|40|\n|4|");
  std::vector<std::string> log;
  auto collect = [&](std::string_view m, foundation::LogLevel) { log.emplace_back(m); };
  EXPECT_EQ(standingsLogos("nba", table, fixtureTeams(), collect),
            (std::vector<std::string>{"https://l/bos.png", "", "https://l/lal.png", ""}));
  // An unknown sport key gives empty logos for all four rows and logs nothing. A missing team
  // column also keeps one entry per row, but writes one log line that names the headers it found.
  EXPECT_EQ(standingsLogos("NBA", table, fixtureTeams(), collect), (std::vector<std::string>(4, "")));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(standingsLogos("nba", ParsedTable::fromMarkdown("|Club|\n|-|\n|Lakers|"), fixtureTeams(), collect),
            std::vector<std::string>{""});
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], R"(No team column: ["Club"])");

  const models::ZorbCard card = sportsSampleCard(standingsSample());
  Screen s(SportsCardView(card, sportsPayload(card)));
  EXPECT_EQ(s.app->findAll(ui::byId("standings.table")).size(), 2u);
  EXPECT_TRUE(shows(*s.app, "Wolves"));
  EXPECT_FALSE(shows(*s.app, "Celta Vigo")) << "the sixth row waits behind Show more";
}

TEST(SportsViewsTest, TeamCardHighlightsItsOwnRowButNeverForAnEmptyAbbreviation) {
  // Entries 0 and 2 keep an empty abbreviation, as unknown teams do. "BOS" stands at 1 and 3, and
  // the first match wins. Without a special case for the empty string, a card with no abbreviation
  // would highlight row 0.
  std::vector<StatsMuseTeamData::Team> entries(4);
  entries[1].abbreviation = "BOS";
  entries[3].abbreviation = "BOS";
  EXPECT_EQ(highlightedStandingsRow(entries, "BOS"), 1);
  EXPECT_EQ(highlightedStandingsRow(entries, "LAL"), std::nullopt);
  EXPECT_EQ(highlightedStandingsRow(entries, ""), std::nullopt) << "unknown teams have empty abbreviations too";

  const models::ZorbCard card = sportsSampleCard(teamSample());
  Screen s(SportsCardView(card, sportsPayload(card)), {700, 1400});
  ui::TestApp& app = *s.app;
  EXPECT_TRUE(shows(app, "Boston Celtics"));
  EXPECT_TRUE(app.find(ui::byId("team.overview")));
  EXPECT_TRUE(shows(app, "Final\nMar 13"));
  EXPECT_TRUE(shows(app, "104") && shows(app, "112"));
  s.tapText("Matches");
  EXPECT_TRUE(shows(app, "Upcoming"));
  EXPECT_TRUE(shows(app, "Recent games"));
  // The fixture table lacks the Knicks: their rows build no game but still
  // count, so the results window of three shows two games and "Show more".
  EXPECT_EQ(app.findAll(ui::byId("compact.row")).size(), 1u + 2u);
  EXPECT_TRUE(shows(app, "Show more"));
  s.tapText("Standings");
  EXPECT_TRUE(shows(app, "New York Knicks"));
  EXPECT_TRUE(app.find(ui::byId("team.standings")));

  // The key in capitals matches no league, so the card's own team is not found. The last argument
  // is the segment open at the start, here Matches, which is why "Upcoming" shows without a tap.
  // The headings remain although no game can be built under them.
  SportsTeamCard unknown = *sportsPayload(card).as<SportsTeamCard>();
  unknown.sport = "NBA";
  Screen u(SportsTeamCardView(card, unknown, 1));
  EXPECT_TRUE(shows(*u.app, "Upcoming"));
  EXPECT_EQ(u.app->findAll(ui::byId("compact.row")).size(), 0u) << "without the card team no game is built";
}

TEST(SportsViewsTest, EachKindShowsItsOwnView) {
  // Holds the sample functions rather than their results, so each case builds its own card inside
  // the loop.
  static const struct {
    std::string (*sample)();
    const char* id;
  } cases[] = {{footballBoxscoreSample, "sports.boxscore"}, {playerSample, "sports.player"},
               {teamSample, "sports.team"},                {scheduleSample, "sports.schedule"},
               {standingsSample, "sports.standings"},      {statsSample, "sports.stats"}};
  for (const auto& c : cases) {
    const models::ZorbCard card = sportsSampleCard(c.sample());
    Screen s(SportsCardView(card, sportsPayload(card)));
    EXPECT_TRUE(s.app->find(ui::byId(c.id))) << c.id;
    // The schedule, standings and stats cards have one colour strip each, and the box score,
    // player and team cards have none. A new kind in the table above has to be placed on the right
    // side of this condition.
    EXPECT_EQ(s.app->findAll(ui::byId("sports.strip")).size(),
              std::string(c.id) == "sports.schedule" || std::string(c.id) == "sports.standings" ||
                      std::string(c.id) == "sports.stats"
                  ? 1u
                  : 0u)
        << c.id;
  }
  // Two cards of one kind side by side stay two views.
  const models::ZorbCard fc = sportsSampleCard(footballBoxscoreSample());
  const models::ZorbCard nba = sportsSampleCard(basketballBoxscoreSample());
  // Both cards come from the same view type in one stack, so the count shows that the second is
  // not taken for the first.
  Screen both(VStack({SportsCardView(fc, sportsPayload(fc)), SportsCardView(nba, sportsPayload(nba))}));
  EXPECT_EQ(both.app->findAll(ui::byId("sports.boxscore")).size(), 2u);
}

}  // namespace
}  // namespace zorb::cards
