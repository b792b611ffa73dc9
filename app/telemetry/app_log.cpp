#include "app/telemetry/app_log.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace zorb::telemetry {

std::string formatLogTimestamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto sinceEpoch = when.time_since_epoch();
  auto secs = duration_cast<seconds>(sinceEpoch);
  auto millis = duration_cast<milliseconds>(sinceEpoch - secs).count();
  if (millis < 0) {  // times before 1970 round towards the earlier second
    secs -= seconds(1);
    millis += 1000;
  }
  const std::time_t t = static_cast<std::time_t>(secs.count());
  std::tm local{};
  localtime_r(&t, &local);
  int hour12 = local.tm_hour % 12;
  if (hour12 == 0) hour12 = 12;
  char zone[64] = "";
  std::strftime(zone, sizeof zone, "%Z", &local);
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d, %d:%02d:%02d.%03d %s %s", local.tm_mon + 1,
                local.tm_mday, hour12, local.tm_min, local.tm_sec, static_cast<int>(millis),
                local.tm_hour < 12 ? "AM" : "PM", zone);
  return buffer;
}

std::string formatLogLine(std::string_view message, LogLevel level,
                          std::chrono::system_clock::time_point when) {
  std::string line = "[";
  line += formatLogTimestamp(when);
  line += ' ';
  line += logLevelSymbol(level);
  line += "] - ";
  // The writer's line feed ends the line: a message's own trailing line
  // breaks would print blank lines that belong to no log line.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.remove_suffix(1);
  line += message;
  return line;
}

bool printImportantOnlyFromEnvironment(const char* const* environment) {
  static constexpr std::string_view kKey = "printImportantOnly=";
  if (environment == nullptr) return false;
  for (const char* const* entry = environment; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.substr(0, kKey.size()) == kKey) return text.substr(kKey.size()) == "YES";
  }
  return false;
}

bool logLineIsPrinted(LogLevel level, bool printImportantOnly) {
  return !printImportantOnly || logLevelSymbol(level) == logLevelSymbol(LogLevel::important);
}

namespace {
std::atomic<bool> importantOnly{false};
}  // namespace

bool logLineIsPrinted(LogLevel level) {
  return logLineIsPrinted(level, importantOnly.load(std::memory_order_relaxed));
}

void setPrintImportantOnly(bool on) { importantOnly.store(on, std::memory_order_relaxed); }

void logMessage(std::string_view message, LogLevel level) {
  if (!logLineIsPrinted(level)) return;
  std::string line = formatLogLine(message, level, std::chrono::system_clock::now());
  line += '\n';
  // One write per line so concurrent callers never interleave within a line.
  // Standard error: standard output is kept for what the user asked for.
  std::fflush(stderr);
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace zorb::telemetry
