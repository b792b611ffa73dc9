#include "app/conversation/message/message_services.h"

#include <iostream>

namespace zorb::conversation::message {

void MessageServices::log(std::string_view line, telemetry::LogLevel level) const {
  if (chat) return chat->host().log(line, level);
  if (logLine) return logLine(line, level);
  std::cerr << telemetry::logLevelSymbol(level) << ' ' << line << '\n';
}

}  // namespace zorb::conversation::message
