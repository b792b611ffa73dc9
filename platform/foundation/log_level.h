// The nine levels of the app log and the symbol each one prints.
//
// Kept at the foundation so that every layer that writes log lines (the
// backend client, the session, the app) names levels without depending on
// the app's logging and telemetry library.
//
// A level is one byte; raw values above 7 (including ones outside the named
// cases) print the `important` symbol.
//
// Threading: plain values and a pure function; safe everywhere.
// Example:
//   logLevelSymbol(LogLevel::warning);  // "⚠️"
#pragma once

#include <cstdint>
#include <string_view>

namespace zorb::foundation {

enum class LogLevel : std::uint8_t {
  info = 0,
  warning = 1,
  error = 2,
  success = 3,
  network = 4,
  upload = 5,
  download = 6,
  saxophone = 7,
  important = 8,
};

// The UTF-8 symbol printed for `level`.
std::string_view logLevelSymbol(LogLevel level);

}  // namespace zorb::foundation
