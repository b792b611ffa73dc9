/*
 * Builds sports cards as JSON text by joining string literals, with no JSON library and no
 * escaping. Small helpers produce the card envelope, a team's side of a score and a scheduled
 * game, and `sixKinds` nests them into a fixed list. `sportsCardsFor` picks by keyword and makes
 * the malformed cards by editing copies of good ones, so it depends on the order and exact wording
 * of that list.
 */
#include "tools/devbackend/sports_cards.h"

#include <algorithm>
#include <cctype>

namespace zorb::devbackend {

namespace {

// Lowercases its own copy of the prompt, so `word` must already be lower case. It matches
// substrings: "MySportsCards2" contains "sportscards".
bool sportsMentions(std::string prompt, const char* word) {
  // The lambda takes unsigned char because `tolower` is undefined for negative values, which bytes
  // above 127 can be as plain char.
  std::transform(prompt.begin(), prompt.end(), prompt.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return prompt.find(word) != std::string::npos;
}

// `answer` and `visuals` go in as they are and must be complete JSON values. The other arguments
// land between quotes unescaped, so they must hold no quote or backslash.
std::string sportsCard(const std::string& id, const std::string& sport, const std::string& variant,
                 const std::string& answer, const std::string& visuals) {
  return R"({"id":")" + id + R"(","cardType":"sports_card","created_at":"2025-03-14T12:00:00.000000","sport":")" + sport +
         R"(","variant":")" + variant + R"(","prompt":{"original":"sports"},"answer":)" + answer + R"(,"visuals":)" +
         visuals + "}";
}

// The logo of a team on the web server at `base` (its card pictures); a
// path on the server when `base` is empty.
std::string teamLogo(const std::string& base, const std::string& league, const std::string& lower) {
  return base + "/teams/" + league + "/" + lower + ".png";
}

// The lower-case abbreviation names both the logo and the team link: "ARS" in "fc" with an empty
// base gives "/teams/fc/ars.png". The score is written as a bare number, which the malformed score
// card relies on.
std::string side(const std::string& base, const std::string& name, const std::string& abbreviation,
                 const std::string& league, int score) {
  std::string lower = abbreviation;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return R"({"name":")" + name + R"(","abbreviation":")" + abbreviation + R"(","record":"","score":)" +
         std::to_string(score) + R"(,"logo":")" + teamLogo(base, league, lower) + R"(","url":"https://zorb.ai/teams/)" +
         lower + R"(","playerStats":[]})";
}

// An empty `time` leaves the "time" member out altogether instead of writing an empty string.
std::string game(const std::string& base, const std::string& date, const std::string& time, const std::string& home,
                 const std::string& away) {
  auto team = [&base](const std::string& name, const std::string& logo) {
    return R"({"name":")" + name + R"(","logo":")" + teamLogo(base, "nba", logo) + R"(","url":"https://zorb.ai/)" + logo +
           R"("})";
  };
  // Any name other than the first two gets the "nyk" logo, so a new team needs its own branch
  // here.
  auto logo = [](const std::string& name) { return name == "Boston Celtics" ? "bos" : name == "Los Angeles Lakers" ? "lal" : "nyk"; };
  return R"({"date":")" + date + "\"" + (time.empty() ? "" : R"(,"time":")" + time + "\"") + R"(,"homeTeam":)" +
         team(home, logo(home)) + R"(,"awayTeam":)" + team(away, logo(away)) + "}";
}

// A fragment, not an object: it goes right after an opening brace, and its trailing comma means
// another member must follow.
const char* kColors = R"("images":[],"colors":{"primary":"#007A33","secondary":"#BA9653"},)";

// Returns seven cards for the six variants, as the box score comes in a football and a basketball
// form. `sportsCardsFor` picks cards 0, 3 and 6 by index, so reordering or inserting cards means
// updating it.
std::vector<std::string> sixKinds(const std::string& base) {
  std::vector<std::string> out;
  // The events agree with the score: three for Arsenal, counting the penalty, and one for
  // Manchester City.
  out.push_back(sportsCard("sports-fc", "fc", "SportsBoxscoreCard", R"({"text":"Arsenal won 3-1."})",
                     std::string(R"({"images":[],"colors":{"primary":"#EF0107","secondary":"#FFFFFF"},"boxscore":{)")
                         + R"("date":"2025-03-13","status":"Final","homeTeam":)" + side(base, "Arsenal", "ARS", "fc", 3) +
                         R"(,"awayTeam":)" + side(base, "Manchester City", "MCI", "fc", 1) +
                         R"(,"events":[{"type":"goal","minute":"12'","team":"Arsenal","player":"Saka"},)"
                         R"({"type":"goal","minute":"34'","team":"Manchester City","player":"Haaland"},)"
                         R"({"type":"penalty_goal","minute":"58'","team":"Arsenal","player":"Saka"},)"
                         R"({"type":"goal","team":"Arsenal","player":"Odegaard"}]}})"));
  // The doubled backslash puts a backslash and an n into the card, which JSON reads as a line
  // break; a real line break inside a JSON string would be invalid. The raw strings below get the
  // same with a single backslash.
  std::string summary = "|Player|PTS|REB|\\n|-|-|-|";
  // Rows run from "|Player 1|29|1|" to "|Player 8|22|8|".
  for (int i = 1; i <= 8; ++i) summary += "\\n|Player " + std::to_string(i) + "|" + std::to_string(30 - i) + "|" + std::to_string(i) + "|";
  out.push_back(sportsCard("sports-nba", "nba", "SportsBoxscoreCard", R"({"text":"The Lakers won.","markdown":"The **Lakers** won."})",
                     std::string("{") + kColors + R"("boxscore":{"date":"2025-03-14","homeTeam":)" +
                         side(base, "Los Angeles Lakers", "LAL", "nba", 112) + R"(,"awayTeam":)" +
                         side(base, "Boston Celtics", "BOS", "nba", 104) + R"(,"summary":")" + summary + R"("}})"));
  // The height is text with its unit, while weight and age are bare numbers.
  out.push_back(sportsCard(
      "sports-player", "nba", "SportsPlayerCard", R"({"text":"25.4 points a game.","markdown":"**25.4** points a game."})",
      std::string("{") + kColors +
          R"("player":{"bio":{"usedName":"LeBron James","position":"Forward","heightCentimeters":"206 cm","weightKgs":113,"age":40},)"
          R"("stats":[{"scope":"Season","table":"|Season|PTS|REB|AST|FG%|\n|-|-|-|-|-|\n|2024-25|25.4|7.9|8.8|51.3|"}],)"
          R"("games":[{"scope":"Last games","table":"|Date|Team|PTS|\n|-|-|-|\n|Mar 13|[LAL](https://zorb.ai/lal)|31|"}],)"
          R"("splits":[{"scope":"Home and away","table":"|Split|PTS|\n|-|-|\n|Home|26.1|\n|Away|24.6|"}]}})"));
  // The team's own logo appears once, in "bio", and must come from the same `teamLogo` arguments
  // that `sportsCardsFor` searches for.
  out.push_back(sportsCard(
      "sports-team", "nba", "SportsTeamCard", R"({"text":"The Celtics lead the East."})",
      std::string("{") + kColors +
          R"("team":{"bio":{"name":"Boston Celtics","abbreviation":"BOS","logo":")" + teamLogo(base, "nba", "bos") +
          R"("},)"
          R"("standings":{"scope":"East","table":"|Team|W|L|\n|-|-|-|\n|[New York Knicks](https://zorb.ai/nyk)|41|24|\n)"
          R"(|[Boston Celtics](https://zorb.ai/bos)|48|17|"},)"
          R"("scores":[{"scope":"Recent games","table":"|Date|Where|Opponent|Result|Record|\n|-|-|-|-|-|\n)"
          R"(|Mar 13|Away|[Los Angeles Lakers](https://zorb.ai/lal)|L 104-112|48-17|\n|Mar 11|Home|Knicks|W 118-105|48-16|"}],)"
          R"("schedule":{"scope":"Upcoming","table":"|Date|Where|Opponent|Time|\n|-|-|-|-|\n|2025-03-15|Home|[New York Knicks](https://zorb.ai/nyk)|7:30 PM|"},)"
          R"("stats":[]}})"));
  // Five entries but four distinct games; the third has no time.
  out.push_back(sportsCard("sports-schedule", "nba", "SportsScheduleCard", R"({"text":"The next games."})",
                     std::string("{") + kColors + R"("schedule":{"scheduled":[)" +
                         game(base, "2025-03-14", "7:30 PM", "New York Knicks", "Boston Celtics") + "," +
                         game(base, "2025-03-14", "7:30 PM", "New York Knicks", "Boston Celtics") + "," +
                         game(base, "2025-03-15", "", "Los Angeles Lakers", "Boston Celtics") + "," +
                         game(base, "2025-03-18", "8:00 PM", "New York Knicks", "Boston Celtics") + "," +
                         game(base, "2025-03-21", "3:30 PM", "Los Angeles Lakers", "Boston Celtics") + R"(],"completed":[]}})"));
  // "teams" is empty in both entries, so the rows exist only as table text.
  out.push_back(sportsCard("sports-standings", "fc", "SportsStandingsCard", R"({"text":"Arsenal lead.","markdown":"**Arsenal** lead."})",
                     std::string("{") + kColors +
                         R"("standings":[{"scope":"League","teams":[],"table":"|Rank|Team|Pts|\n|-|-|-|\n|1|[Arsenal](https://zorb.ai/ars)|63|\n)"
                         R"(|2|Man City|60|\n|3|Nottm Forest|54|\n|4|Man United|49|\n|5|Wolves|44|\n|6|Celta Vigo|41|"},)"
                         R"({"scope":"Form","teams":[],"table":"|Team|Last 5|\n|-|-|\n|Arsenal|WWDWW|"}]})"));
  // Here "table" sits directly in the visuals, with no wrapping object.
  out.push_back(sportsCard("sports-stats", "nba", "SportsStatsCard", R"({"text":"Scoring leaders."})",
                     std::string("{") + kColors + R"("table":"|Player|PPG|\n|-|-|\n|A|32.8|\n|B|30.5|"})"));
  return out;
}

}  // namespace

std::vector<std::string> sportsCardsFor(const std::string& prompt, const std::string& pictureBase) {
  // "badcard" on its own gives nothing; it only adds to "sportscards".
  if (!sportsMentions(prompt, "sportscards")) return {};
  std::vector<std::string> cards = sixKinds(pictureBase);
  if (sportsMentions(prompt, "badcard")) {
    // The edits work on copies, so the good cards stay intact in the result.
    std::string emptyLogo = cards[3];
    const std::string bostonLogo = teamLogo(pictureBase, "nba", "bos");
    // The searched text has to be present: a failed `find` would make `replace` throw
    // `std::out_of_range`. The result is "logo":"".
    emptyLogo.replace(emptyLogo.find(bostonLogo), bostonLogo.size(), "");
    std::string textScore = cards[0];
    // 9 is the length of "score":3 with its quotes; the first match is Arsenal's, the home side.
    textScore.replace(textScore.find(R"("score":3)"), 9, R"("score":"3")");
    std::string unknownKind = cards[6];
    // 15 is the length of "SportsStatsCard".
    unknownKind.replace(unknownKind.find("SportsStatsCard"), 15, "SportsStatCard");
    int n = 1;
    for (std::string* bad : {&emptyLogo, &textScore, &unknownKind}) {
      // Inserts just past the six characters that open the id value, replacing nothing. The ids
      // become "bad-sports-1-sports-team", "bad-sports-2-sports-fc" and
      // "bad-sports-3-sports-stats", distinct from those of the good cards.
      bad->replace(bad->find(R"("id":")") + 6, 0, "bad-sports-" + std::to_string(n++) + "-");
      cards.push_back(*bad);
    }
  }
  return cards;
}

}  // namespace zorb::devbackend
