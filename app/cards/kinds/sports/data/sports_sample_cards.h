// Sample sports answer cards as the server sends them (one JSON object per
// card: the answer card's keys beside the sports card's), for the review
// screens, the development backend and the tests: every kind, with the
// cases the views treat apart, and malformed cards. Dates are around
// 2025-03-14; logos are the team table's paths on the asset server.
//
// Pure functions; any thread.
//
//   for (const std::string& json : sportsSampleCards()) decoder.fromJSONString(json, now);
#pragma once

#include <string>
#include <vector>

namespace zorb::cards {

// The day the samples are written around, 2025-03-14 12:00 UTC, in Unix
// seconds.
inline constexpr double kSportsSampleNow = 1741953600;

std::string footballBoxscoreSample();    // goals, a penalty, a goal without a minute
std::string basketballBoxscoreSample();  // a summary table of eight rows
std::string playerSample();              // stats, games, splits; metric biography only
std::string teamSample();                // scores, schedule, standings with linked team cells
std::string scheduleSample();            // repeated games, more than three games
std::string standingsSample();           // two tables, one with a rank column
std::string statsSample();               // a table of seven rows

// The six kinds above, in that order (both box scores).
std::vector<std::string> sportsSampleCards();
// Sports cards that fail to decode: an empty logo address, a score given
// as text, a variant that names no kind.
std::vector<std::string> malformedSportsSampleCards();

}  // namespace zorb::cards
