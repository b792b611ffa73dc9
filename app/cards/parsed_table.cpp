/*
 * Turns markdown table text into cells and reads game data out of those cells. Text is cut into
 * lines, each line into trimmed cells, and the row readers then strip link markup and look teams
 * up by league. Cells are addressed by fixed position, so the order of columns in a row matters to
 * the game readers, while the team column is found by its header. The event helpers work apart
 * from tables: events are first split by team, and either side can then be folded into scorer
 * lines. Nothing here keeps state between calls.
 */
#include "app/cards/parsed_table.h"

#include <algorithm>
#include <utility>

#include "app/cards/card_value_formatting.h"
#include "platform/foundation/unicode_text.h"

namespace zorb::cards {

namespace {

// The length of the line break at `at` (1 to 3 bytes), or 0.
std::size_t lineBreakAt(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  // This range takes in line feed, vertical tab, form feed and carriage return. A CR LF pair
  // therefore counts as two breaks, and fromMarkdown drops the empty piece between them.
  if (c >= 0x0A && c <= 0x0D) return 1;
  // U+0085 is C2 85 in UTF-8; U+2028 and U+2029 are E2 80 A8 and E2 80 A9. The size checks come
  // first so that a sequence cut off by the end of the text is not read past it.
  if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85) return 2;
  if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80) {
    const auto c2 = static_cast<unsigned char>(text[at + 2]);
    if (c2 == 0xA8 || c2 == 0xA9) return 3;
  }
  return 0;
}

// The code point starting at `at` and its length; a broken sequence reads
// as one byte.
std::pair<char32_t, std::size_t> codePointAt(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  // The lead byte gives the length; a stray continuation byte (0x80 to 0xBF) falls through to 1,
  // so a caller moves on by at least one byte.
  std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (at + length > s.size()) return {c, 1};
  if (length == 1) return {c, 1};
  // The shift leaves just the payload bits of the lead byte. For E2 80 89 the length is 3, the
  // mask 0x0F and the start value 2; two rounds of six bits give 0x80 and then 0x2009, a thin
  // space.
  char32_t cp = c & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
  return {cp, length};
}

bool isHorizontalSpace(char32_t c) {
  return c == U'\t' || c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trimmed(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    auto [cp, length] = codePointAt(s, start);
    if (!isHorizontalSpace(cp)) break;
    start += length;
  }
  std::size_t end = s.size();
  while (end > start) {
    // Step back to the start of the last code point.
    std::size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
    auto [cp, length] = codePointAt(s, begin);
    // The decoded length must reach exactly to the end; otherwise the tail is a broken sequence
    // and is kept as text.
    if (begin + length != end || !isHorizontalSpace(cp)) break;
    end = begin;
  }
  return s.substr(start, end - start);
}

// Outer bars are removed first so that they do not produce empty cells at the ends: "| 1 | Celtics
// |" gives "1" and "Celtics". Bars inside the line do separate empty cells, and a line without
// text still gives one empty cell, so the result is never empty.
std::vector<std::string> cellsOf(std::string_view line) {
  while (!line.empty() && line.front() == '|') line.remove_prefix(1);
  while (!line.empty() && line.back() == '|') line.remove_suffix(1);
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = line.find('|', start);
    cells.emplace_back(trimmed(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return cells;
}

}  // namespace

ParsedTable ParsedTable::fromMarkdown(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (std::size_t length = lineBreakAt(text, i)) {
      // Empty lines are dropped here, so the header and separator are the first two lines with
      // content, even after leading blank lines. A line of spaces alone still counts.
      if (i > start) lines.push_back(text.substr(start, i - start));
      i += length;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  ParsedTable table;
  if (lines.empty()) return table;
  table.headers = cellsOf(lines[0]);
  // Index 1 is skipped without a look at its text, so a table with fewer than three lines has
  // headers but no rows.
  for (std::size_t i = 2; i < lines.size(); ++i) table.rows.push_back(cellsOf(lines[i]));
  return table;
}

std::vector<StatsMuseTeamData::Team> ParsedTable::teamColumnEntries(std::string_view league,
                                                                    const StatsMuseTeamData& data,
                                                                    const StatsMuseTeamData::Log& log) const {
  std::optional<std::size_t> column;
  for (std::size_t i = 0; i < headers.size() && !column; ++i) {
    // The loop ends once column is set, so the leftmost match wins.
    if (foundation::lowercased(headers[i]).find("team") != std::string::npos) column = i;
  }
  if (!column) {
    if (log) log("No team column: " + printedList(headers), foundation::LogLevel::error);
    // One entry per row, even here, lets callers index the result with the row's own position.
    return std::vector<StatsMuseTeamData::Team>(rows.size());
  }
  std::vector<StatsMuseTeamData::Team> entries;
  entries.reserve(rows.size());
  for (const auto& row : rows) {
    // A row too short for the team column keeps its place with no team.
    if (*column >= row.size()) {
      entries.emplace_back();
      continue;
    }
    // The lookup needs the visible name, so "[Celtics](u)" is searched as "Celtics".
    entries.push_back(data.findTeam(league, linkText(row[*column])).value_or(StatsMuseTeamData::Team{}));
  }
  return entries;
}

std::string linkText(std::string_view cell) {
  // The bracket must be the very first character; a link later in the cell leaves the whole cell
  // as it is.
  if (cell.empty() || cell.front() != '[') return std::string(cell);
  std::size_t close = cell.find(']');
  if (close == std::string_view::npos) return std::string(cell);
  return std::string(cell.substr(1, close - 1));
}

std::optional<BoxscoreItem> boxscoreItemFromTableRow(std::string_view league, const StatsMuseTeamData::Team& team,
                                                     const std::vector<std::string>& row,
                                                     const StatsMuseTeamData& data) {
  if (row.size() != 5) return std::nullopt;
  std::vector<std::string> cells;
  for (const auto& cell : row) cells.push_back(linkText(cell));
  // The score is read before the opponent is looked up, and either failure gives up the row. With
  // "W 102-98" the card's team gets 102 as home side and the opponent 98, whatever the home/away
  // cell says.
  std::optional<ResultAndScore> score = parseResultAndScore(cells[3]);
  if (!score) return std::nullopt;
  std::optional<StatsMuseTeamData::Team> opponent = data.findTeam(league, cells[2]);
  if (!opponent) return std::nullopt;
  BoxscoreItem item;
  item.date = cells[0];
  item.status = "Final";
  item.homeTeam = team.boxscoreTeam("", score->first);
  item.awayTeam = opponent->boxscoreTeam("", score->second);
  return item;
}

std::optional<ScheduleItem> matchRowToUpcomingScheduleItem(std::string_view league,
                                                           const StatsMuseTeamData::Team& team,
                                                           const std::vector<std::string>& row,
                                                           const StatsMuseTeamData& data,
                                                           const StatsMuseTeamData::Log& log) {
  // Index 3 is the highest cell read below, hence the minimum of four; further cells are ignored.
  if (row.size() < 4) {
    if (log) log("matchRowToUpcomingScheduleItem: invalid row " + printedList(row), foundation::LogLevel::error);
    return std::nullopt;
  }
  std::vector<std::string> cells;
  for (const auto& cell : row) cells.push_back(linkText(cell));
  std::optional<StatsMuseTeamData::Team> opponent = data.findTeam(league, cells[2]);
  if (!opponent) return std::nullopt;
  ScheduleItem item;
  item.date = cells[0];
  item.homeTeam = team.teamInfo();
  item.awayTeam = opponent->teamInfo();
  item.time = cells[3];
  return item;
}

ParsedTeamEvents ParsedTeamEvents::fromEvents(const std::vector<Event>& events, std::string_view homeTeam,
                                              std::string_view awayTeam) {
  ParsedTeamEvents out;
  for (const Event& e : events) {
    if (!e.player) continue;
    ParsedTeamEvent parsed{e.type, *e.player, e.period, e.minute};
    // The home name is tested first, so equal names would put the event on the home side alone. An
    // event that matches neither name is left out.
    if (e.team == homeTeam) {
      out.homeTeamEvents.push_back(parsed);
    } else if (e.team == awayTeam) {
      out.awayTeamEvents.push_back(std::move(parsed));
    }
  }
  return out;
}

std::vector<std::string> goalScorerLines(const std::vector<ParsedTeamEvent>& events) {
  std::vector<std::pair<std::string, std::vector<std::string>>> scorers;
  for (const ParsedTeamEvent& e : events) {
    if ((e.type != "goal" && e.type != "penalty_goal") || !e.minute) continue;
    std::string minute = *e.minute + (e.type == "penalty_goal" ? " (P)" : "");
    // A linear search over a vector, not a map, keeps scorers in order of their first counted
    // goal. Goals by A at 12', B at 30' and a penalty by A at 80' give "A 12', 80' (P)" and then
    // "B 30'".
    auto it = std::find_if(scorers.begin(), scorers.end(), [&](const auto& s) { return s.first == e.player; });
    if (it == scorers.end()) {
      scorers.push_back({e.player, {std::move(minute)}});
    } else {
      it->second.push_back(std::move(minute));
    }
  }
  std::vector<std::string> lines;
  for (const auto& [player, minutes] : scorers) {
    std::string line = player + " ";
    for (std::size_t i = 0; i < minutes.size(); ++i) line += (i ? ", " : "") + minutes[i];
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string printedList(const std::vector<std::string>& strings) {
  std::string out = "[";
  for (std::size_t i = 0; i < strings.size(); ++i) {
    if (i) out += ", ";
    out += '"';
    for (char c : strings[i]) {
      // Quotes and backslashes are escaped so that the end of each string stays recognisable in
      // the log.
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "]";
}

}  // namespace zorb::cards
