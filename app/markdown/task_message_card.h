// ZorbTaskMessageCard: a scheduled-task proposal that a reply carries as an
// "ordatask" code block of JSON. Every key may be absent: strings default to
// empty, the cadence to `once` (also for a name other than the seven raw
// values once, daily, weekly, weekday, monthly, annually and instant, matched
// exactly), day numbers to 0. Decoding fails when the text is not a JSON object or a
// present value has the wrong type.
//
// A plain value; any thread.
//
//   Result<ZorbTaskMessageCard> card = ZorbTaskMessageCard::decode(R"({"name":"Walk","cadence":"daily"})");
#pragma once

#include <string>
#include <string_view>

#include "app/models/task_schedule.h"
#include "platform/runtime/result.h"

namespace zorb::markdown {

using models::TaskCadence;

struct ZorbTaskMessageCard {
  std::string name;
  std::string prompt;
  TaskCadence cadence = TaskCadence::once;
  std::string timeOfDay;
  int dayOfWeek = 0;
  int dayOfMonth = 0;
  int dayOfYear = 0;

  static Result<ZorbTaskMessageCard> decode(std::string_view json);

  friend bool operator==(const ZorbTaskMessageCard&, const ZorbTaskMessageCard&) = default;
};

}  // namespace zorb::markdown
