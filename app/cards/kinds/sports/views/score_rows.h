// The two rows of one game between two teams: the full row (team A at the
// leading end and team B at the trailing end, each logo above its name, the
// scores in large type beside them, the caller's result text in the middle)
// and the compact row of a list (the teams one above the other with their
// logos beside their names, their scores in a column, the result text at
// the trailing side behind a thin divider). Absent scores are simply not
// shown; both teams are drawn alike whatever the scores; texts are shown
// verbatim. Logos load through SportsLogo.
//
// Declarative nodes; built on the main loop; no state.
//
//   Node row = ScoreItemView({.teamAName = "Golden State Warriors", .teamAScore = 102,
//                             .result = "Final\nToday", .teamBName = "Nuggets", .teamBScore = 99});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/declarative/node.h"

namespace zorb::cards {

struct ScoreItem {
  std::optional<std::string> teamALogo;
  std::string teamAName;
  std::optional<std::int64_t> teamAScore;
  std::string result;  // lines separated by line breaks
  std::optional<std::string> teamBLogo;
  std::string teamBName;
  std::optional<std::int64_t> teamBScore;
};

// How the full row writes a team name: two or more space-separated words
// put the first word on its own line (up to 2 lines, shrinking to 0.3); one
// word of fewer than 12 characters takes 1 line (shrinking to 0.3), a
// longer one up to 2 (shrinking to 0.5). Shrinking comes before truncation,
// so a name in a narrow column keeps its words whole.
struct TeamNameLines {
  std::string text;
  int lineLimit = 1;
  double minimumScaleFactor = 0.3;
};
TeamNameLines teamNameLines(std::string_view name);

// Scaled sizes at the default text size.
ui::Node ScoreItemView(ScoreItem item, double horizontalSpacing = 14, double offset = 0);
ui::Node ScoreItemCompactView(ScoreItem item, double horizontalSpacing = 14, double verticalSpacing = 7,
                              double minWidth = 96, double scoreMinWidth = 14);

}  // namespace zorb::cards
