// Where the companion configuration readers send their diagnostics: the log
// line and the printed line (see dynamic_config_record.h for what they say).
//
// Threading: any thread; the sinks are called on the caller's thread.
//   DiagnosticSinks sinks{.print = [&](std::string_view line) { lines.emplace_back(line); }};
#pragma once

#include <functional>
#include <string_view>

#include "platform/foundation/log_level.h"

namespace zorb::companions {

struct DiagnosticSinks {
  // Default: the app log.
  std::function<void(std::string_view message, foundation::LogLevel level)> log;
  // Default: one line on standard error.
  std::function<void(std::string_view line)> print;

  void logLine(std::string_view message, foundation::LogLevel level) const;
  void printLine(std::string_view line) const;
};

}  // namespace zorb::companions
