#include "app/imagegen/engine/feed_log.h"

#include <cstdio>
#include <string>

#include "app/telemetry/app_log.h"

namespace zorb::imagegen {

FeedLog FeedLog::app() {
  return FeedLog{
      .log = [](std::string_view message, telemetry::LogLevel level) { telemetry::logMessage(message, level); },
      .print =
          [](std::string_view line) {
            std::string text(line);
            text.push_back('\n');
            std::fwrite(text.data(), 1, text.size(), stderr);
          },
  };
}

}  // namespace zorb::imagegen
