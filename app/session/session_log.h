// SessionLog: where the session's parts write their log lines (the app log
// in the app, a recorder in tests). Lines name steps and errors only, never
// credentials, challenges, signatures, keys or PINs.
//
// Threading: callable from any thread.
//
//   log("Creating new credentials", telemetry::LogLevel::info);
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "app/telemetry/log_level.h"

namespace zorb::session {

using SessionLog = std::function<void(std::string_view line, telemetry::LogLevel level)>;

// An elapsed time as log lines show it: seconds with two decimals between
// "[" and "s]", e.g. "[0.42s]".
inline std::string formatElapsed(std::chrono::nanoseconds elapsed) {
  char text[48];
  std::snprintf(text, sizeof text, "[%.2fs]", std::chrono::duration<double>(elapsed).count());
  return text;
}

}  // namespace zorb::session
