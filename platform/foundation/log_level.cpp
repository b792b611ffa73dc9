/*
 * Maps a level to its symbol through a switch on the raw byte, returning views of string literals,
 * which stay valid for the whole process.
 */
#include "platform/foundation/log_level.h"

namespace zorb::foundation {

std::string_view logLevelSymbol(LogLevel level) {
  switch (static_cast<std::uint8_t>(level)) {
    case 0: return "\u2139\uFE0F";
    case 1: return "\u26A0\uFE0F";
    case 2: return "\u274C";
    case 3: return "\u2705";
    case 4: return "\U0001F6DC";
    case 5: return "\u2197\uFE0F";
    case 6: return "\u23EC\uFE0F";
    case 7: return "\U0001F3B7";
    default: return "\u2B50\uFE0F";
  }
}

}  // namespace zorb::foundation
