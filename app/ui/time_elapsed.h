// TimeElapsed: a stopwatch for log lines; its text is the seconds since it
// was made, as "[0.12s]". Each read measures again.
//
// Reads the injected clock; any thread. The clock must outlive it.
//
//   TimeElapsed elapsed(clock);
//   log("[Authless] received credentials in " + elapsed.description());
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/clock.h"

namespace zorb::appui {

class TimeElapsed {
 public:
  explicit TimeElapsed(const runtime::Clock& clock);

  double startTime() const { return startTime_; }
  std::optional<double> endTime() const { return endTime_; }
  std::string description() const;

 private:
  double seconds() const;
  const runtime::Clock& clock_;
  double startTime_;
  std::optional<double> endTime_;
};

}  // namespace zorb::appui
