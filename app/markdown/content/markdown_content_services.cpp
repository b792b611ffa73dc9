#include "app/markdown/content/markdown_content_services.h"

#include <iostream>

#include "app/telemetry/app_log.h"

namespace zorb::markdown {

void MarkdownContentServices::logLine(std::string_view message, telemetry::LogLevel level) const {
  if (log) {
    log(message, level);
  } else {
    telemetry::logMessage(message, level);
  }
}

void MarkdownContentServices::printLine(const std::string& line) const {
  if (print) {
    print(line);
  } else {
    std::cerr << line << std::endl;
  }
}

}  // namespace zorb::markdown
