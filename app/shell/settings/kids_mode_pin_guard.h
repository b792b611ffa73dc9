// KidsModePinGuard: slows down guessing of the kids-mode PIN. The first three
// wrong entries in a row cost nothing; every further one shuts out PIN checks
// for a while, 30 seconds after the fourth and twice as long after each next
// one, up to 15 minutes. A right entry starts the count afresh.
//
// One per app, shared by every showing of the kids-mode page; on the main
// loop. Time comes from the loop's clock.
//
//   if (auto wait = guard.wait(clock.now())) showTryAgain(*wait);
#pragma once

#include <chrono>
#include <optional>

#include "platform/runtime/clock.h"

namespace zorb::shell::settings {

class KidsModePinGuard {
 public:
  // How long checks stay shut; none when a check may run now.
  std::optional<std::chrono::seconds> wait(runtime::Clock::TimePoint now) const;
  void failed(runtime::Clock::TimePoint now);
  void succeeded();

 private:
  int failures_ = 0;
  std::optional<runtime::Clock::TimePoint> until_;
};

}  // namespace zorb::shell::settings
