// One evaluation of a standings card: its two tables parsed from markdown
// and every row's team matched in a league of 30 teams, as the view does
// on each evaluation.
//
// Goal, read as a ratio of one run:
// - BM_EvaluateStandings/20 against /200 (10x the rows): at most 12x.
#include <benchmark/benchmark.h>

#include <string>

#include "app/cards/kinds/sports/views/standings_card_view.h"

namespace zorb::cards {
namespace {

StatsMuseTeamData league() {
  StatsMuseTeamData data;
  for (int i = 0; i < 30; ++i) {
    const std::string key = "T" + std::to_string(i);
    StatsMuseTeamData::Team team;
    team.name = "City " + std::to_string(i) + " Rangers";
    team.abbreviation = key;
    team.nickname = "Rangers " + std::to_string(i);
    team.logo = "https://assets.zorb.ai/teams/nba/" + key + ".png";
    team.league = "nba";
    data.nba.teams.emplace(key, team);
  }
  return data;
}

SportsStandingsCard card(int rows) {
  SportsStandingsCard c;
  c.sport = "nba";
  c.variant = SportsCardType::standings;
  for (const char* scope : {"East", "West"}) {
    std::string table = "|Rank|Team|W|L|PCT|GB|\n|-|-|-|-|-|-|\n";
    // Both sizes name the same ten teams equally often, so a row costs the
    // same whatever the table's length.
    for (int r = 0; r < rows / 2; ++r) {
      table += "|" + std::to_string(r + 1) + "|[City " + std::to_string(r % 10 * 3) + " Rangers](https://zorb.ai/t)|" +
               std::to_string(60 - r % 40) + "|" + std::to_string(22 + r % 40) + "|.600|" + std::to_string(r) + "|\n";
    }
    c.visuals.standings.push_back({scope, {}, table});
  }
  return c;
}

void BM_EvaluateStandings(benchmark::State& state) {
  const StatsMuseTeamData data = league();
  const SportsStandingsCard standings = card(static_cast<int>(state.range(0)));
  const StatsMuseTeamData::Log log = [](std::string_view, foundation::LogLevel) {};
  for (auto _ : state) benchmark::DoNotOptimize(evaluateStandings(standings, data, log));
}
BENCHMARK(BM_EvaluateStandings)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorb::cards
BENCHMARK_MAIN();
