// The header lines of the diagnostic header-logging interceptors: for each
// header in map order, two blanks, the name, ": ", the values joined by ", "
// and a line break. Values of "cookie" and "set-cookie" (any letter case) are
// written as "<redacted>" so session secrets never reach the log.
//
// Pure functions; any thread.
//
//   headerLines({{"a", {"1", "2"}}});   // "  a: 1, 2\n"
#pragma once

#include <string>

#include "platform/rpc/headers.h"

namespace zorb::backend {

inline constexpr const char* kHeaderLogSeparator = "------------------------";

std::string headerLines(const rpc::Headers& headers);

}  // namespace zorb::backend
