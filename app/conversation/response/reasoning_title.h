// The reasoning title and the live headline of the reasoning card.
//
// thinkingDurationTitle: "Thoughts" without a start time, "Thinking" without
// an end time, else "Thought for " and the interval in one whole unit in
// words ("2 seconds", "3 minutes", "1 hour").
//
// headlineFromSummaryLine: the first sentence of a research summary line
// (up to the first ". "), without parenthesised markdown links to web
// addresses, trimmed, ending with a full stop. shouldReplaceHeadline: a
// shown headline stays at least 0.06 s per character before a newer one
// may replace it; a newer one arriving earlier is dropped, not queued.
//
// Pure functions; any thread (the link pattern is compiled once).
//
//   std::string title = thinkingDurationTitle(reply.thinkingStartTime, reply.thinkingEndTime);
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/date.h"

namespace zorb::conversation::reply {

std::string thinkingDurationTitle(std::optional<foundation::Date> startTime, std::optional<foundation::Date> endTime);

// `seconds` as one whole unit of days, hours, minutes or seconds in words,
// in the current locale; empty when it cannot be expressed.
std::string oneUnitDuration(double seconds);

std::string headlineFromSummaryLine(const std::string& line);

bool shouldReplaceHeadline(foundation::Date shownDate, const std::string& shownString, foundation::Date now);

}  // namespace zorb::conversation::reply
