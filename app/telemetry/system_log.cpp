#include "app/telemetry/system_log.h"

#include <unistd.h>

#include <mutex>
#include <string>

namespace zorb::telemetry {
namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
std::function<void(std::string_view)>& sink() {
  static std::function<void(std::string_view)> s;
  return s;
}
}  // namespace

void systemLog(std::string_view line) {
  std::lock_guard lock(sinkMutex());
  if (sink()) {
    sink()(line);
    return;
  }
  std::string text(line);
  text += '\n';
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, text.data(), text.size());
}

void setSystemLogSink(std::function<void(std::string_view)> s) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(s);
}

}  // namespace zorb::telemetry
