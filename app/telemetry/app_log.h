// The app log: every part of the app writes its diagnostic lines through
// `logMessage`, which prefixes a timestamp and the level's symbol and prints
// the line to standard error (standard output carries only what the user
// asked for). Nothing else is written anywhere.
//
// Once the app has switched the filter on (`setPrintImportantOnly`, from its
// settings: "printImportantOnly" = "YES" in the process environment), only
// lines at the `important` level are printed, by `logMessage` and by any
// other writer of the app's lines, which asks `logLineIsPrinted` first.
//
// Threading: `logMessage` may be called from any thread; each line is one
// write, so lines from different threads never interleave.
// Example:
//   logMessage("FALLING BACK to empty analytics config", LogLevel::warning);
//   // [12/16, 8:24:09.123 PM UTC ⚠️] - FALLING BACK to empty analytics config
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "app/telemetry/log_level.h"

namespace zorb::telemetry {

// Builds and prints one line; never fails.
void logMessage(std::string_view message, LogLevel level);

// The time as the log prints it: "MM/dd, h:mm:ss.SSS a zzz" in the process's
// local time zone, e.g. "03/07, 9:05:01.042 AM UTC".
std::string formatLogTimestamp(std::chrono::system_clock::time_point when);

// The whole line without its line feed: "[" time " " symbol "] - " message,
// the message's own trailing line breaks left out.
std::string formatLogLine(std::string_view message, LogLevel level,
                          std::chrono::system_clock::time_point when);

// The filter switch from a NULL-terminated environment block ("KEY=VALUE"):
// true exactly when "printImportantOnly" is "YES".
bool printImportantOnlyFromEnvironment(const char* const* environment);

// Whether a line at `level` is printed under the given switch.
bool logLineIsPrinted(LogLevel level, bool printImportantOnly);
// Whether a line at `level` is printed under the process's switch: the rule
// every writer of the app's log lines keeps. Off (every line printed) until
// `setPrintImportantOnly` turns it on; any thread.
bool logLineIsPrinted(LogLevel level);
void setPrintImportantOnly(bool on);

}  // namespace zorb::telemetry
