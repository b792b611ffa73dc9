// The short text a list shows for when something happened, relative to
// now: the time for today ("4:05 PM"), "Yesterday", the weekday name for the
// days before that ("Tuesday") and the short date once the date is more than
// six whole days before today began ("1/31/25").
//
// Days are calendar days at `utcOffsetSeconds` from UTC (the user's time
// zone at `now`); texts are those of the English (United States) locale.
// A date after today counts as within the week and shows its weekday.
//
// Pure function; any thread.
//
//   row.subtitle = relativeDisplayString(chat.updatedAt, Date::now(clock), zone.offsetAt(now));
#pragma once

#include <string>

#include "platform/foundation/date.h"

namespace zorb::appui {

std::string relativeDisplayString(foundation::Date date, foundation::Date now, long utcOffsetSeconds);

}  // namespace zorb::appui
