#include "app/conversation/cells/call_texts.h"

#include <algorithm>
#include <cmath>

namespace zorb::conversation {

namespace {

long long dayIndex(foundation::Date date, long offset) {
  return static_cast<long long>(std::floor((date.timeIntervalSince1970() + static_cast<double>(offset)) / 86400.0));
}

// Year, month (1-12) and day of a day counted from 1970-01-01.
void civilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace

std::optional<int> CallTexts::lengthMinutes(const CallGroup& group) {
  if (group.empty() || !group.front().createTime || !group.back().createTime) return std::nullopt;
  const double seconds = group.back().createTime->timeIntervalSince(*group.front().createTime);
  return std::max(1, static_cast<int>(std::trunc(seconds / 60)));
}

std::string CallTexts::durationText(int minutes) {
  if (minutes > 59) return std::to_string(minutes / 60) + "h";
  return std::to_string(minutes) + " min" + (minutes == 1 ? "" : "s");
}

std::string CallTexts::dateText(foundation::Date date) const {
  const long long day = dayIndex(date, utcOffsetSeconds);
  const long long today = dayIndex(now, utcOffsetSeconds);
  if (day == today) return "Today";
  if (day == today - 1) return "Yesterday";
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int year = 0, month = 1, dayOfMonth = 1;
  civilFromDays(day, year, month, dayOfMonth);
  return std::string(kMonths[month - 1]) + " " + std::to_string(dayOfMonth);
}

std::string CallTexts::callSubtitle(const CallGroup& group) const {
  const auto minutes = lengthMinutes(group);
  if (!minutes) return "A call happened";
  return dateText(*group.front().createTime) + " \u00b7 " + durationText(*minutes);
}

std::string CallTexts::summarySubtitle(const std::vector<CallGroup>& groups) const {
  int total = 0;
  std::optional<foundation::Date> earliest;
  std::optional<foundation::Date> latest;
  for (const auto& group : groups) {
    const auto minutes = lengthMinutes(group);
    if (!minutes) {
      total += 1;
      continue;
    }
    total += *minutes;
    const auto first = *group.front().createTime;
    const auto last = *group.back().createTime;
    if (!earliest || first.timeIntervalSince(*earliest) < 0) earliest = first;
    if (!latest || last.timeIntervalSince(*latest) > 0) latest = last;
  }
  std::string range;
  if (earliest) {
    range = dateText(*earliest);
    const std::string end = dateText(*latest);
    if (end != range) range += " - " + end;
    range += " \u00b7 ";
  }
  return range + durationText(total);
}

}  // namespace zorb::conversation
