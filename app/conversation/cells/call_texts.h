// The texts of the call-record cell: a call's length ("1 min", "45 mins",
// "2h"), its day ("Today", "Yesterday", "Mar 3") and the subtitles of one
// call and of a run of calls. Days are calendar days at the user's offset
// from UTC; month names are English.
//
// Pure; any thread.
//
//   CallTexts texts{.now = Date::now(clock), .utcOffsetSeconds = zone.offsetAt(now)};
//   texts.callSubtitle(group);  // "Today · 5 mins"
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/message.h"
#include "platform/foundation/date.h"

namespace zorb::conversation {

using CallGroup = std::vector<models::Message>;

struct CallTexts {
  foundation::Date now;
  long utcOffsetSeconds = 0;

  // A group is dated when its first and last messages have a time; its
  // length is whole minutes between them, at least 1.
  static std::optional<int> lengthMinutes(const CallGroup& group);
  static std::string durationText(int minutes);
  std::string dateText(foundation::Date date) const;
  // "<day> · <length>", or "A call happened" for an undated call.
  std::string callSubtitle(const CallGroup& group) const;
  // "<first day>[ - <last day>] · <total>", undated calls adding a minute
  // each and leaving the days alone (no days at all: the total alone).
  std::string summarySubtitle(const std::vector<CallGroup>& groups) const;
};

}  // namespace zorb::conversation
