/*
 * Builds complete sports answer cards as JSON text: seven well-formed ones covering the six kinds,
 * and three damaged ones. Each good sample writes its answer and visuals by hand and passes them
 * to envelope, which adds the keys common to all cards. The damaged ones are good samples with a
 * piece of their text replaced, so editing a good sample can break the searches at the end. The
 * strings are built anew on each call and share no state.
 */
#include "app/cards/kinds/sports/data/sports_sample_cards.h"

namespace zorb::cards {

namespace {

// Joins the pieces without any escaping. The id, sport, variant and question go between quotes, so
// they must not hold a quote or backslash; answer and visuals are inserted bare and must each be a
// whole JSON value.
std::string envelope(const std::string& id, const std::string& sport, const std::string& variant,
                     const std::string& question, const std::string& answer, const std::string& visuals) {
  // The card type is spelled out here and has to stay equal to kSportsCardType. The id comes first
  // in the text, which the damaged samples rely on.
  return R"({"id":")" + id + R"(","cardType":"sports_card","created_at":"2025-03-14T12:00:00.000000","sport":")" + sport +
         R"(","variant":")" + variant + R"(","prompt":{"original":")" + question + R"("},"answer":)" + answer +
         R"(,"visuals":)" + visuals + "}";
}

}  // namespace

// Exercises the optional parts of a game. Only the away side has teamStats, which mix a text and a
// number; only the first event carries the running score, one goal has no minute, and one names a
// related player.
std::string footballBoxscoreSample() {
  return envelope(
      "sports-boxscore-fc", "fc", "SportsBoxscoreCard", "Arsenal score", R"({"text":"Arsenal beat Manchester City 3-1."})",
      R"({"images":[],"colors":{"primary":"#EF0107","secondary":"#FFFFFF"},"boxscore":{"date":"2025-03-13","status":"Final",)"
      R"("homeTeam":{"name":"Arsenal","abbreviation":"ARS","record":"18-6-4","score":3,)"
      R"("logo":"/teams/fc/ars.png","url":"https://zorb.ai/teams/ars","playerStats":[]},)"
      R"("awayTeam":{"name":"Manchester City","abbreviation":"MCI","record":"16-5-7","score":1,)"
      R"("logo":"/teams/fc/mci.png","url":"https://zorb.ai/teams/mci","playerStats":[],)"
      R"("teamStats":{"possession":"55%","shots":12}},)"
      R"("events":[{"type":"goal","minute":"12'","team":"Arsenal","player":"Saka","homeTeamScore":1,"awayTeamScore":0},)"
      R"({"type":"goal","minute":"34'","team":"Manchester City","player":"Haaland"},)"
      R"({"type":"yellow_card","minute":"40'","team":"Manchester City","player":"Rodri"},)"
      R"({"type":"penalty_goal","minute":"58'","team":"Arsenal","player":"Saka"},)"
      R"({"type":"goal","team":"Arsenal","player":"Odegaard"},)"
      R"({"type":"goal","minute":"77'","team":"Arsenal","player":"Martinelli","relatedPlayer":"Saka"}],)"
      R"("scoring":[{"team":"Arsenal","description":"Saka","homeTeamScore":1,"awayTeamScore":0}]}})");
}

// The counterpart to the football game: colours without a leading "#", a markdown summary of eight
// players, and no events or scoring keys. In these raw strings \n stays a backslash and an n,
// which JSON reads as a line break; a real line break inside a JSON string would be invalid.
std::string basketballBoxscoreSample() {
  return envelope(
      "sports-boxscore-nba", "nba", "SportsBoxscoreCard", "Lakers Celtics score",
      R"({"text":"The Lakers won 112-104.","markdown":"The **Lakers** won 112-104."})",
      R"({"images":[],"colors":{"primary":"552583","secondary":"FDB927"},"boxscore":{"date":"2025-03-14",)"
      R"("homeTeam":{"name":"Los Angeles Lakers","abbreviation":"LAL","record":"40-25","score":112,)"
      R"("logo":"/teams/nba/lal.png","url":"https://zorb.ai/teams/lal",)"
      R"("playerStats":[{"scope":"Starters","table":"|Player|PTS|\n|-|-|\n|James|31|"}]},)"
      R"("awayTeam":{"name":"Boston Celtics","abbreviation":"BOS","record":"48-17","score":104,)"
      R"("logo":"/teams/nba/bos.png","url":"https://zorb.ai/teams/bos","playerStats":[]},)"
      R"("summary":"|Player|Team|PTS|REB|AST|\n|---|---|---|---|---|\n|L. James|LAL|31|9|8|\n|A. Davis|LAL|24|13|2|\n)"
      R"(|J. Tatum|BOS|28|7|5|\n|J. Brown|BOS|22|5|3|\n|A. Reaves|LAL|18|3|6|\n|D. White|BOS|15|4|4|\n)"
      R"(|D. Russell|LAL|14|2|7|\n|K. Porzingis|BOS|13|8|1|"}})");
}

// The biography gives height and weight in metric units only and leaves out several other facts.
// The tables mix linked and plain cells within one column, as in Season, where the first row is a
// link and the second is not.
std::string playerSample() {
  return envelope(
      "sports-player", "nba", "SportsPlayerCard", "LeBron James stats",
      R"({"text":"LeBron James averages 25.4 points.","markdown":"LeBron James averages **25.4** points this season."})",
      R"({"images":[],"colors":{"primary":"#552583","secondary":"#FDB927"},"player":{"bio":{"active":true,)"
      R"("usedName":"LeBron James","position":"Forward","jerseyNumber":"23","heightCentimeters":"206 cm","weightKgs":113,)"
      R"("birthplace":"Akron, OH","age":40,"nationality":"USA"},)"
      R"("stats":[{"scope":"Season averages","table":"|Season|GP|MIN|PTS|REB|AST|STL|FG%|\n|-|-|-|-|-|-|-|-|\n)"
      R"(|[2024-25](https://zorb.ai/s)|60|35.1|25.4|7.9|8.8|1.0|51.3|\n|2023-24|71|35.3|25.7|7.3|8.3|1.3|54.0|"},)"
      R"({"scope":"Career","table":"|GP|PTS|REB|AST|\n|-|-|-|-|\n|1562|27.0|7.5|7.4|"}],)"
      R"("games":[{"scope":"Last games","table":"|Date|Team|Opponent|PTS|REB|AST|\n|-|-|-|-|-|-|\n)"
      R"(|Mar 13|[LAL](https://zorb.ai/lal)|BOS|31|9|8|\n|Mar 11|LAL|NYK|22|6|11|\n|Mar 9|LAL|BOS|28|8|9|"}],)"
      R"("splits":[{"scope":"Home and away","table":"|Split|PTS|REB|AST|\n|-|-|-|-|\n|Home|26.1|8.2|9.0|\n|Away|24.6|7.6|8.5|"}]}})");
}

// Standings and schedule are single tables here, while scores and stats are lists of tables.
// Opponents appear as links, full names and short names. The recent games run newest first and
// their records follow on: 46-16, 47-16 and 48-16 after three wins, then 48-17 after the loss.
std::string teamSample() {
  return envelope(
      "sports-team", "nba", "SportsTeamCard", "Celtics",
      R"({"text":"The Celtics lead the East.","markdown":"The *Celtics* lead the **East**."})",
      R"({"images":[],"colors":{"primary":"#007A33","secondary":"#BA9653"},"team":{)"
      R"("bio":{"name":"Boston Celtics","abbreviation":"BOS","market":"Boston","nickname":"Celtics",)"
      R"("logo":"/teams/nba/bos.png"},)"
      R"("standings":{"scope":"Eastern Conference","table":"|Team|W|L|PCT|\n|-|-|-|-|\n)"
      R"(|[New York Knicks](https://zorb.ai/nyk)|41|24|.631|\n|[Boston Celtics](https://zorb.ai/bos)|48|17|.738|\n)"
      R"(|[Los Angeles Lakers](https://zorb.ai/lal)|40|25|.615|"},)"
      R"("scores":[{"scope":"Recent games","table":"|Date|Where|Opponent|Result|Record|\n|-|-|-|-|-|\n)"
      R"(|Mar 13|Away|[Los Angeles Lakers](https://zorb.ai/lal)|L 104-112|48-17|\n|Mar 11|Home|New York Knicks|W 118-105|48-16|\n)"
      R"(|Mar 9|Home|Lakers|W 121-99|47-16|\n|Mar 7|Away|Knicks|W 110-101|46-16|"}],)"
      R"("schedule":{"scope":"Upcoming","table":"|Date|Where|Opponent|Time|\n|-|-|-|-|\n)"
      R"(|2025-03-15|Home|[New York Knicks](https://zorb.ai/nyk)|7:30 PM|\n|2025-03-18|Away|Lakers|10:00 PM|"},)"
      R"("stats":[{"scope":"Team stats","table":"|PTS|REB|\n|-|-|\n|117.1|45.3|"}]}})");
}

std::string scheduleSample() {
  // A fragment, not a JSON value: two members without the braces around them, to be placed inside
  // a game object after its other keys. The away team has a score of 0 here and no score at all in
  // the next fragment, so zero and absent both occur.
  const std::string knicks = R"("homeTeam":{"name":"New York Knicks","logo":"/teams/nba/nyk.png",)"
                             R"("url":"https://zorb.ai/nyk"},"awayTeam":{"name":"Boston Celtics",)"
                             R"("logo":"/teams/nba/bos.png","url":"https://zorb.ai/bos","score":0})";
  const std::string lakers = R"("homeTeam":{"name":"Los Angeles Lakers","logo":"/teams/nba/lal.png",)"
                             R"("url":"https://zorb.ai/lal"},"awayTeam":{"name":"Boston Celtics",)"
                             R"("logo":"/teams/nba/bos.png","url":"https://zorb.ai/bos"})";
  // The first two games agree in date, time and teams, and differ only in network and link. Later
  // ones leave out the time or have a date that is no calendar date, such as "Play-in, to be
  // decided".
  return envelope(
      "sports-schedule", "nba", "SportsScheduleCard", "Celtics schedule", R"({"text":"The next Celtics games."})",
      R"({"images":[],"colors":{"primary":"007A33","secondary":"BA9653"},"schedule":{"scheduled":[)"
      R"({"date":"2025-03-14","time":"7:30 PM","network":"ESPN",)" + knicks + R"(},)"
      R"({"date":"2025-03-14","time":"7:30 PM","network":"TNT","url":"https://zorb.ai/g1",)" + knicks + R"(},)"
      R"({"date":"2025-03-15",)" + lakers + R"(},)"
      R"({"date":"2025-03-18","time":"8:00 PM",)" + knicks + R"(},)"
      R"({"date":"Sun 03/23","time":"3:30 PM",)" + lakers + R"(},)"
      R"({"date":"Play-in, to be decided",)" + knicks + R"(}],)"
      R"("completed":[{"date":"2025-03-10",)" + lakers + R"(}]}})");
}

// The first group has a table and an empty team list, the second also lists a team for its table.
// The league figures agree with each other and should be edited together: 19 wins and 6 draws give
// 19 * 3 + 6 = 63 points, three more than the 60 of the second row.
std::string standingsSample() {
  return envelope(
      "sports-standings", "fc", "SportsStandingsCard", "Premier League table",
      R"({"text":"Arsenal *lead* the table.","markdown":"**Arsenal** lead the table by `3` points."})",
      R"({"images":[],"colors":{"primary":"#3D195B","secondary":"#00FF85"},"standings":[)"
      R"({"scope":"Premier League","teams":[],"table":"|Rank|Team|P|W|D|L|Pts|\n|-|-|-|-|-|-|-|\n)"
      R"(|1|[Arsenal](https://zorb.ai/ars)|28|19|6|3|63|\n|2|Man City|28|18|6|4|60|\n|3|Nottm Forest|28|16|6|6|54|\n)"
      R"(|4|Man United|28|14|7|7|49|\n|5|Wolves|28|12|8|8|44|\n|6|Celta Vigo|28|11|8|9|41|\n|7|Brentford|28|10|8|10|38|"},)"
      R"({"scope":"Form","teams":[{"name":"Arsenal","abbreviation":"ARS","logo":"/teams/fc/ars.png"}],)"
      R"("table":"|Team|Last 5|\n|-|-|\n|Arsenal|WWDWW|\n|Manchester City|WLWWD|"}]})");
}

// The table is a plain string directly under the visuals, with no scope. Its last row, 26.6,
// follows 25.4, so sorting by PPG would move it up one place.
std::string statsSample() {
  return envelope(
      "sports-stats", "nba", "SportsStatsCard", "Top scorers",
      R"({"text":"Points per game leaders.","markdown":"Points per game leaders, 100% of games counted."})",
      R"({"images":[],"colors":{"primary":"#1D428A","secondary":"#FFC72C"},"table":"|Player|Team|PPG|\n|-|-|-|\n)"
      R"(|S. Gilgeous-Alexander|OKC|32.8|\n|G. Antetokounmpo|MIL|30.5|\n|N. Jokic|DEN|29.1|\n|A. Edwards|MIN|27.2|\n)"
      R"(|J. Tatum|BOS|26.9|\n|L. James|LAL|25.4|\n|K. Durant|PHX|26.6|"})");
}

std::vector<std::string> sportsSampleCards() {
  return {footballBoxscoreSample(), basketballBoxscoreSample(), playerSample(), teamSample(),
          scheduleSample(),         standingsSample(),          statsSample()};
}

// Each card starts as a good sample and gets one damaged value. Every search must find its text:
// replace throws std::out_of_range when given the npos of a failed find.
std::vector<std::string> malformedSportsSampleCards() {
  std::string emptyLogo = teamSample();
  const std::string bostonLogo = "/teams/nba/bos.png";
  // Leaves the team's logo as an empty text, which decodeURLText refuses.
  emptyLogo.replace(emptyLogo.find(bostonLogo), bostonLogo.size(), "");
  std::string textScore = footballBoxscoreSample();
  // The 9 is the length of the searched text. The first match is the home side's score, which
  // turns from the number 3 into the text "3".
  textScore.replace(textScore.find(R"("score":3)"), 9, R"("score":"3")");
  std::string unknownKind = statsSample();
  // Takes out one letter, so no kind matches and decoding stops at the variant before any visuals
  // are read.
  unknownKind.replace(unknownKind.find("SportsStatsCard"), 15, "SportsStatCard");
  // Renames the ids so they differ from those of the good cards, for example "sports-team" to
  // "bad-team". The 8 counts the opening quote and "sports-"; the hyphen keeps the search from
  // matching "sports_card".
  for (std::string* card : {&emptyLogo, &textScore, &unknownKind}) card->replace(card->find("\"sports-"), 8, "\"bad-");
  return {emptyLogo, textScore, unknownKind};
}

}  // namespace zorb::cards
