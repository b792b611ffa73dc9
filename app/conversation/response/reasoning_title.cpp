/*
 * Turns times and summary lines into short titles: `thinkingDurationTitle` words an interval
 * through `oneUnitDuration`, while the two headline functions cut a line to its first sentence and
 * decide when a shown one may give way.
 */
#include "app/conversation/response/reasoning_title.h"

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>

#include <cmath>
#include <memory>
#include <regex>
#include <sstream>

#include "app/models/text_utils.h"
#include "app/ui/text_extensions.h"

namespace zorb::conversation::reply {

// Gives an empty string for a non-finite input or an ICU failure, which the caller must handle.
std::string oneUnitDuration(double seconds) {
  if (!std::isfinite(seconds)) return {};
  struct Unit {
    double seconds;
    icu::MeasureUnit* (*make)(UErrorCode&);
  };
  static const Unit units[] = {{86400, &icu::MeasureUnit::createDay},
                               {3600, &icu::MeasureUnit::createHour},
                               {60, &icu::MeasureUnit::createMinute},
                               {1, &icu::MeasureUnit::createSecond}};
  const double magnitude = std::fabs(seconds);
  const Unit* unit = &units[3];
  for (const Unit& u : units) {
    if (magnitude >= u.seconds) {
      unit = &u;
      break;
    }
  }
  // Truncates toward zero and keeps the sign, so 90 and 119 both give 1 minute and -90 gives -1.
  // Below one second no unit matches, and the preset seconds entry gives 0.
  const double count = std::trunc(seconds / unit->seconds);
  UErrorCode status = U_ZERO_ERROR;
  icu::MeasureFormat format(icu::Locale::getDefault(), UMEASFMT_WIDTH_WIDE, status);
  if (U_FAILURE(status)) return {};
  icu::MeasureUnit* measureUnit = unit->make(status);
  if (U_FAILURE(status) || !measureUnit) return {};
  icu::Measure measure(icu::Formattable(count), measureUnit, status);  // takes the unit
  if (U_FAILURE(status)) return {};
  icu::UnicodeString text;
  icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
  format.formatMeasures(&measure, 1, text, position, status);
  if (U_FAILURE(status)) return {};
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string thinkingDurationTitle(std::optional<foundation::Date> startTime, std::optional<foundation::Date> endTime) {
  if (!startTime) return "Thoughts";
  if (!endTime) return "Thinking";
  const double interval = endTime->timeIntervalSince(*startTime);
  std::string duration = oneUnitDuration(interval);
  // Falls back to the plain number, so the title still carries a duration when the formatter gives
  // none.
  if (duration.empty()) {
    std::ostringstream s;
    s << interval << " seconds";
    duration = s.str();
  }
  return "Thought for " + duration;
}

std::string headlineFromSummaryLine(const std::string& line) {
  static const std::regex link(R"(\(\[.*?\]\(https?:\/\/[^\s)]+\)\))");
  // Without ". " the search gives npos and the whole line stays. The cut takes the period along,
  // so "Reading A. Then B" becomes "Reading A" and gets its period back at the end.
  std::string text = line.substr(0, line.find(". "));
  text = std::regex_replace(text, link, "");
  text = appui::trimmed(text);
  const auto endsWith = [&](std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (!endsWith(".") && !endsWith(".\"")) text += ".";
  return text;
}

bool shouldReplaceHeadline(foundation::Date shownDate, const std::string& shownString, foundation::Date now) {
  // Allows 0.06 seconds per grapheme: a headline of 50 stays for 3 seconds and is replaced only
  // once more than that has passed.
  return now.timeIntervalSince(shownDate) > 0.06 * static_cast<double>(models::graphemeCount(shownString));
}

}  // namespace zorb::conversation::reply
